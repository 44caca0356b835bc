// The source manager: opening and closing, the list of sources, opening one
// source at a time, and passing every triplet addressed to it along.
#include "twainsource.h"

#include <cstring>

namespace {

// The list is fixed from open to close, so sourceIndex stays valid while source is set; without an
// open source it means nothing.
struct Manager {
    bool open = false;
    std::vector<TW_IDENTITY> sources;
    std::size_t cursor = 0;
    std::unique_ptr<platform::twain::Source> source;
    std::size_t sourceIndex = 0;
};

Manager& State()
{
    static Manager manager;
    return manager;
}

// A second open fails before Start is called, so one successful Start pairs with one Stop.
TW_UINT16 OpenManager(Manager& m)
{
    if (m.open || !platform::twain::CurrentSourceProvider().Start())
        return TWRC_FAILURE;
    m.sources = platform::twain::CurrentSourceProvider().List();
    // Ids start at 1 because OpenSource takes 0 as a request by name; three sources get 1, 2 and
    // 3.
    for (std::size_t i = 0; i < m.sources.size(); ++i)
        m.sources[i].Id = TW_UINT32(i + 1);
    m.cursor = 0;
    m.open = true;
    return TWRC_SUCCESS;
}

TW_UINT16 CloseManager(Manager& m)
{
    // As the protocol has it: an open source keeps the manager open.
    if (!m.open || m.source)
        return TWRC_FAILURE;
    platform::twain::CurrentSourceProvider().Stop();
    m.sources.clear();
    m.open = false;
    return TWRC_SUCCESS;
}

// Past the end neither the record nor the cursor changes, so further calls keep answering
// TWRC_ENDOFLIST.
TW_UINT16 NextIdentity(Manager& m, TW_IDENTITY* out)
{
    if (m.cursor >= m.sources.size())
        return TWRC_ENDOFLIST;
    *out = m.sources[m.cursor++];
    return TWRC_SUCCESS;
}

// On success the caller's record is overwritten with the full listed identity, whose Id it needs
// as dest for later triplets. On failure the record is left as it was.
TW_UINT16 OpenSource(Manager& m, TW_IDENTITY* wanted)
{
    if (m.source)
        return TWRC_FAILURE;
    // An Id of 0 asks for the source of that product name.
    for (std::size_t i = 0; i < m.sources.size(); ++i) {
        const TW_IDENTITY& s = m.sources[i];
        // A nonzero Id decides alone and the name is ignored. With Id 0 the first equal product
        // name wins.
        bool match = wanted->Id != 0 ? s.Id == wanted->Id
                                     : std::strncmp(s.ProductName, wanted->ProductName, sizeof s.ProductName) == 0;
        if (!match)
            continue;
        // The index is the position in the provider's last List, which is why m.sources keeps that
        // order. If the match cannot be opened, the search ends there.
        m.source = platform::twain::CurrentSourceProvider().Open(i, s);
        if (!m.source)
            return TWRC_FAILURE;
        m.sourceIndex = i;
        *wanted = s;
        return TWRC_SUCCESS;
    }
    return TWRC_FAILURE;
}

TW_UINT16 ManagerEntry(Manager& m, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    if (group != DG_CONTROL)
        return TWRC_FAILURE;
    // Opening and closing come before the check of m.open and ignore data, so they work with a
    // null record.
    if (dat == DAT_PARENT && msg == MSG_OPENDSM)
        return OpenManager(m);
    if (dat == DAT_PARENT && msg == MSG_CLOSEDSM)
        return CloseManager(m);
    if (dat != DAT_IDENTITY || !m.open || !data)
        return TWRC_FAILURE;
    auto* identity = static_cast<TW_IDENTITY*>(data);
    switch (msg) {
    case MSG_GETFIRST:
        m.cursor = 0;
        return NextIdentity(m, identity);
    case MSG_GETNEXT:
        return NextIdentity(m, identity);
    case MSG_OPENDS:
        return OpenSource(m, identity);
    case MSG_CLOSEDS:
        // The source is tested first, as sourceIndex may be stale without one.
        if (!m.source || identity->Id != m.sources[m.sourceIndex].Id)
            return TWRC_FAILURE;
        // Destroys the source, after which the manager can close or open another.
        m.source.reset();
        return TWRC_SUCCESS;
    default:
        return TWRC_FAILURE;
    }
}

} // namespace

// A null dest addresses the manager; otherwise dest must carry the Id of the open source, and the
// triplet goes to its Entry unchanged. Of origin, only its presence is checked.
TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data)
{
    Manager& m = State();
    if (!origin)
        return TWRC_FAILURE;
    if (!dest)
        return ManagerEntry(m, group, dat, msg, data);
    if (!m.source || dest->Id != m.sources[m.sourceIndex].Id)
        return TWRC_FAILURE;
    return m.source->Entry(group, dat, msg, data);
}

namespace platform::twain {

TW_IDENTITY MakeIdentity(const std::string& manufacturer, const std::string& family, const std::string& product)
{
    TW_IDENTITY identity {};
    identity.Version.MajorNum = 1;
    identity.Version.Language = TWLG_ENGLISH_USA;
    identity.Version.Country = TWCY_USA;
    identity.ProtocolMajor = 1;
    identity.ProtocolMinor = 8;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    // Taking the field as an array reference keeps sizeof at 34: at most 33 characters are copied,
    // and the last byte is always the terminator.
    auto put = [](char(&field)[34], const std::string& text) {
        std::strncpy(field, text.c_str(), sizeof field - 1);
        field[sizeof field - 1] = '\0';
    };
    put(identity.Manufacturer, manufacturer);
    put(identity.ProductFamily, family);
    put(identity.ProductName, product);
    return identity;
}

// The block is unlocked again before it is returned, so the receiver locks it for itself.
platform::BlockHandle MakeOneValue(TW_UINT16 itemType, TW_UINT32 item)
{
    platform::BlockHandle block = platform::BlockAlloc(sizeof(TW_ONEVALUE), true);
    if (auto* one = static_cast<TW_ONEVALUE*>(platform::BlockLock(block))) {
        one->ItemType = itemType;
        one->Item = item;
        platform::BlockUnlock(block);
    }
    return block;
}

// Kind and size are checked before the lock, so Item is never read from a shorter block. ItemType
// is not checked: the caller must know how to read the 32 bits. On false, item is unchanged.
bool ReadOneValue(const TW_CAPABILITY& capability, TW_UINT32& item)
{
    if (capability.ConType != TWON_ONEVALUE || platform::BlockSize(capability.hContainer) < sizeof(TW_ONEVALUE))
        return false;
    auto* one = static_cast<TW_ONEVALUE*>(platform::BlockLock(capability.hContainer));
    if (!one)
        return false;
    item = one->Item;
    platform::BlockUnlock(capability.hContainer);
    return true;
}

} // namespace platform::twain
