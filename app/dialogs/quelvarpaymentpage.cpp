/*
 * Shows the payment step of the wizard, fills it from the settings, checks it before the wizard
 * moves on and writes it back when asked. The card number field normally holds a mask, so
 * numberTyped_ decides whether the field or the stored number is the real one, both in checking
 * and in saving. LoadFromConfig also records the card type it selected, and validatePage compares
 * against that to decide whether the number needs a new check. firstYear_ is fixed at construction
 * and ties the positions in the year list to calendar years everywhere else.
 */
#include "quelvarpaymentpage.h"

#include "qttext.h"

#include "app/orderdialogs/dialogcontrols.h"
#include "app/orders/cardnumbercheck.h"
#include "app/orders/gqxquelvarconfig.h"
#include "framework/settings/scramblekey.h"
#include "platform/resourcetables/resourcetext.h"
#include "platform/system/clock.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <ctime>
#include <string>

namespace {

// The position in this list is the value kept in config_.shippingMethod, so reordering the entries
// would change what saved settings mean.
constexpr unsigned kShippingMethods[] = {quelvarstrings::kShipUspsStandard, quelvarstrings::kShipUspsPriority,
                                         quelvarstrings::kShipUps2Day, quelvarstrings::kShipUpsOvernight,
                                         quelvarstrings::kShipCanadianCourier};
// The settings' year coding: 1 stands for 2000.
constexpr int kYearCodeBase = 1999;

// Local calendar date from the platform clock. As usual for std::tm, the year counts from 1900 and
// the month from 0, which callers must correct.
std::tm Today()
{
    std::time_t now = platform::CurrentClock().Now();
    std::tm local {};
    localtime_r(&now, &local);
    return local;
}

} // namespace

QuelvarPaymentPage::QuelvarPaymentPage(GQXQuelvarConfig& config)
    : UserInformationPage(config, "Payment Data"), firstYear_(Today().tm_year + 1900)
{
    auto* grid = new QGridLayout(this);
    shipping_ = Named(new QComboBox, kShippingId);
    for (unsigned id : kShippingMethods)
        shipping_->addItem(platform::ResourceText(id));
    grid->addWidget(new QLabel(QStringLiteral("Shipping Method:")), 0, 0);
    grid->addWidget(shipping_, 0, 1, 1, 3);

    cardType_ = new QButtonGroup(this);
    auto* types = new QHBoxLayout;
    const std::pair<int, const char*> cards[] = {
        {kVisaId, "Visa"}, {kMasterCardId, "MasterCard"}, {kAmericanExpressId, "American Express"}};
    // The loop index becomes the button id and has to equal the CardType value, because loading,
    // checking and saving all use checkedId() as the card type.
    for (int i = 0; i < 3; ++i) {
        auto* radio = Named(new QRadioButton(QString::fromLatin1(cards[i].second)), cards[i].first);
        cardType_->addButton(radio, i);
        types->addWidget(radio);
    }
    grid->addLayout(types, 1, 0, 1, 4);

    number_ = Named(new QLineEdit, kCardNumberId);
    grid->addWidget(new QLabel(QStringLiteral("Card # *")), 2, 0);
    grid->addWidget(number_, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("(please do not type spaces)")), 2, 3);

    month_ = Named(new QComboBox, kMonthId);
    for (int m = 1; m <= 12; ++m)
        month_->addItem(QString::asprintf("%02d", m));
    year_ = Named(new QComboBox, kYearId);
    for (int y = 0; y < kYearCount; ++y)
        year_->addItem(QString::number(firstYear_ + y));
    // Adding the first item to an empty combo box selects it, so both lists are reset here;
    // otherwise IsComplete would accept a date nobody chose.
    month_->setCurrentIndex(-1);
    year_->setCurrentIndex(-1);
    grid->addWidget(new QLabel(QStringLiteral("M *")), 3, 0);
    grid->addWidget(month_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("YR *")), 3, 2);
    grid->addWidget(year_, 3, 3);
    AddNote(grid, "*   Required Field\n*UPS not avail. to Hawaii, Alaska or PO Boxes");

    // textEdited fires for user edits only, not for setText or clear, so putting the mask into the
    // field does not count as typing.
    connect(number_, &QLineEdit::textEdited, this, [this] { numberTyped_ = true; });
}

void QuelvarPaymentPage::LoadFromConfig()
{
    // Stored types 0 and 2 map to themselves; every other value falls back to MasterCard, so a
    // button always exists for the id.
    loadedType_ = config_.cardType == 0 ? kVisa : config_.cardType == 2 ? kAmericanExpress : kMasterCard;
    cardType_->button(loadedType_)->setChecked(true);
    QString number = ToQString(UnscrambledSetting(config_.cardNumber));
    // Sixteen characters give masked = 12, so twelve asterisks and the last four characters are
    // shown. A number of four characters or fewer appears unmasked, and an empty one leaves the
    // field empty.
    qsizetype masked = number.size() > 4 ? number.size() - 4 : 0;
    number_->setText(QString(masked, QLatin1Char('*')) + number.mid(masked));
    int month = config_.cardMonth - 1;
    month_->setCurrentIndex(month >= 0 && month < 12 ? month : -1);
    // A stored year outside the list chooses none.
    int year = config_.cardYear + kYearCodeBase - firstYear_;
    year_->setCurrentIndex(year >= 0 && year < kYearCount ? year : -1);
    int method = config_.shippingMethod;
    shipping_->setCurrentIndex(method >= 0 && method < shipping_->count() ? method : 0);
}

bool QuelvarPaymentPage::IsComplete() const
{
    return !number_->text().isEmpty() && month_->currentIndex() >= 0 && year_->currentIndex() >= 0;
}

bool QuelvarPaymentPage::CheckCardNumber(const char* text) const
{
    // Without typing, the field holds only the mask, so the text argument is ignored and the
    // stored number is tested instead.
    std::string number = numberTyped_ ? std::string(text) : std::string(UnscrambledSetting(config_.cardNumber).CStr());
    struct Rule {
        std::size_t lengths[2];
        char first;
    };
    // Indexed by CardType: two permitted lengths and the required first digit. Types with a single
    // length repeat it, so a 15-digit number starting with 3 fits entry 2 while a 16-digit one
    // does not.
    const Rule rules[] = {{{13, 16}, '4'}, {{16, 16}, '5'}, {{15, 15}, '3'}};
    int type = cardType_->checkedId();
    if (type < 0 || type > 2 || number.empty())
        return false;
    const Rule& rule = rules[type];
    if ((number.size() != rule.lengths[0] && number.size() != rule.lengths[1]) || number[0] != rule.first)
        return false;
    return ValidateCardNumber(number.c_str());
}

bool QuelvarPaymentPage::IsExpiryValid() const
{
    std::tm today = Today();
    int year = today.tm_year + 1900;
    int month = today.tm_mon + 1;
    int expiryYear = firstYear_ + year_->currentIndex();
    int expiryMonth = month_->currentIndex() + 1;
    // A card is good through the whole of its month: in June 2025, 06/2025 passes and 05/2025
    // fails. Both lists need a selection first, which validatePage ensures through IsComplete.
    return year < expiryYear || (year == expiryYear && month <= expiryMonth);
}

bool QuelvarPaymentPage::validatePage()
{
    if (!IsComplete()) {
        platform::ShowMessage(quelvarstrings::kOrderInformationIncomplete);
        return false;
    }
    // An untouched number with its loaded type is accepted as stored. Changing only the type still
    // leads to a check, since the stored number may not fit the new type.
    if (numberTyped_ || cardType_->checkedId() != loadedType_) {
        if (!CheckCardNumber(number_->text().toUtf8().constData())) {
            platform::ShowMessage(quelvarstrings::kInvalidCard);
            number_->setFocus();
            return false;
        }
    }
    if (!IsExpiryValid()) {
        platform::ShowMessage(quelvarstrings::kCardExpired);
        month_->setFocus();
        return false;
    }
    return true;
}

void QuelvarPaymentPage::ClearForm()
{
    // Clearing leaves numberTyped_ as it was. The empty field then fails IsComplete until the user
    // types, which sets the flag. The settings are not touched here.
    number_->clear();
    month_->setCurrentIndex(-1);
    year_->setCurrentIndex(-1);
    shipping_->setCurrentIndex(0);
    cardType_->button(kVisa)->setChecked(true);
}

void QuelvarPaymentPage::SaveToConfig()
{
    config_.cardMonth = month_->currentIndex() + 1;
    // Inverse of the calculation in LoadFromConfig: with firstYear_ 2025 and index 2, 2027 is
    // stored as 28, and 28 + 1999 - 2025 gives index 2 again.
    config_.cardYear = firstYear_ + year_->currentIndex() - kYearCodeBase;
    // Saving an untyped field would overwrite the stored number with its asterisks.
    if (numberTyped_)
        config_.cardNumber = ScrambledSetting(ToGQString(number_->text()));
    config_.cardType = cardType_->checkedId();
    config_.shippingMethod = shipping_->currentIndex();
}
