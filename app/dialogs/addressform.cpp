/*
 * Builds the address controls into a caller's grid and moves their texts between those controls
 * and a settings object. A table of member pointers drives it: entry i stands for the same field
 * in a Fields value and in edits_, so making, loading, storing and looking up are loops over one
 * index, while the state list is handled beside them. Passing another Fields value to StoreAs
 * writes the shown texts into other settings. The completeness check applies the country's rule
 * for state and zip first, then looks for empty required texts.
 */
#include "addressform.h"

#include "qttext.h"

#include "app/orderdialogs/dialogcontrols.h"
#include "app/orders/gqxquelvarconfig.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>


// A position in this list is also the combo box index, and IsPlaceComplete takes entry 0 as no
// state, so the blank must stay first. A Canadian code added here also belongs in kCanadianStates,
// or choosing it would set the country to USA.
const char* const AddressForm::kStates[] = {
    "",   "AA", "AE", "AL", "AK", "AP", "AZ", "AR", "CA", "CZ", "CO", "CT", "DE", "DC", "FL", "FM", "GA", "GU", "HI",
    "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MH", "MI", "MN", "MO", "MP", "MS", "MT", "NE", "NV",
    "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "PR", "PW", "RI", "SC", "SD", "TN", "TX", "UT", "VA",
    "VT", "WA", "WV", "WI", "WY", "BC", "AB", "SK", "MB", "ON", "QC", "NF", "NB", "NS", "YT", "NT", "AS", "VI", "PE"};
const int AddressForm::kStateCount = int(std::size(kStates));

namespace {
const char* const kCanadianStates[] = {"BC", "AB", "SK", "MB", "ON", "QC", "NF", "PE", "NB", "NS", "YT", "NT"};
} // namespace

bool AddressForm::IsCanadianState(const QString& code)
{
    for (const char* state : kCanadianStates)
        if (code.compare(QLatin1String(state), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool AddressForm::IsPlaceComplete(const QString& country, int stateEntry, const QString& zip)
{
    // The whole name is compared without regard to case, so the "Canada" that OnStateChosen writes
    // matches "CANADA". A country that matches none of the four names needs neither state nor zip.
    auto is = [&country](const char* name) { return country.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    bool usa = is("USA") || is("United States");
    bool canada = is("CANADA") || is("CN");
    if (!usa && !canada)
        return true;
    qsizetype length = zip.size();
    // Only trailing blanks are dropped; inner ones count. "12345  " gives 5, and "K1A 0B1" gives
    // 7.
    while (length > 0 && zip[length - 1] == QLatin1Char(' '))
        --length;
    // Refuses both -1, nothing chosen, and 0, the blank entry.
    if (stateEntry <= 0)
        return false;
    return usa ? length == 5 || length == 10 : length == 6 || length == 7;
}

// The state has no entry because it is a combo box, not a line edit. A new text field needs its
// entry here and a matching kTextCount.
const AddressForm::Field AddressForm::Fields::*const AddressForm::kTextFields[kTextCount] = {
    &Fields::firstName, &Fields::mi,   &Fields::lastName, &Fields::address1, &Fields::address2,
    &Fields::address3,  &Fields::city, &Fields::zip,      &Fields::country,  &Fields::phone};

AddressForm::AddressForm(const Fields& fields, QWidget* page, QGridLayout* grid, int row)
    : QObject(page), fields_(fields)
{
    auto add = [&](const char* label, const Field Fields::*field, int column, int span = 1) {
        grid->addWidget(new QLabel(QString::fromLatin1(label)), row, column);
        grid->addWidget(Text(field), row, column + 1, 1, span);
    };
    // The edits must exist before the first add call, since add fetches them from edits_ through
    // Text.
    for (int i = 0; i < kTextCount; ++i)
        MakeEdit(i);
    state_ = Named(new QComboBox, fields.state.id);
    for (const char* state : kStates)
        state_->addItem(QString::fromLatin1(state));
    // Filling an empty combo box selects its first item; -1 takes that back, so the form starts
    // with no state chosen.
    state_->setCurrentIndex(-1);

    add("First Name *", &Fields::firstName, 0);
    add("MI", &Fields::mi, 2);
    ++row;
    add("Last Name *", &Fields::lastName, 0, 3);
    ++row;
    add("Address: *", &Fields::address1, 0, 3);
    ++row;
    grid->addWidget(Text(&Fields::address2), row++, 1, 1, 3);
    grid->addWidget(Text(&Fields::address3), row++, 1, 1, 3);
    add("City *", &Fields::city, 0);
    grid->addWidget(new QLabel(QStringLiteral("State **")), row, 2);
    grid->addWidget(state_, row, 3);
    ++row;
    add("Zip **", &Fields::zip, 0);
    add("Country *", &Fields::country, 2);
    ++row;
    add("Phone", &Fields::phone, 0);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so Load
    // and Clear do not overwrite the country.
    connect(state_, &QComboBox::activated, this, &AddressForm::OnStateChosen);
}

QLineEdit* AddressForm::MakeEdit(int index)
{
    const Field& field = fields_.*kTextFields[index];
    auto* edit = Named(new QLineEdit, field.id);
    // A limit of 0 must not reach setMaxLength, which would then accept no text at all.
    if (field.maxLength > 0)
        edit->setMaxLength(field.maxLength);
    edits_[index] = edit;
    return edit;
}

// Finds the edit by comparing member pointers with the table. &Fields::state is not in it and
// gives null, so callers, which use the result unchecked, must name a text field.
QLineEdit* AddressForm::Text(const Field Fields::*field) const
{
    for (int i = 0; i < kTextCount; ++i)
        if (kTextFields[i] == field)
            return edits_[i];
    return nullptr;
}

void AddressForm::Load(const GQXQuelvarConfig& config)
{
    // Two member pointers are followed: the table entry picks the Field, and that Field's setting
    // picks the string inside config.
    for (int i = 0; i < kTextCount; ++i)
        edits_[i]->setText(ToQString(config.*(fields_.*kTextFields[i]).setting));
    // The match ignores case. A text that is not in the list gives -1, which shows no state and is
    // stored back as an empty text.
    state_->setCurrentIndex(state_->findText(ToQString(config.*fields_.state.setting), Qt::MatchFixedString));
}

void AddressForm::StoreAs(GQXQuelvarConfig& config, const Fields& into) const
{
    for (int i = 0; i < kTextCount; ++i)
        config.*(into.*kTextFields[i]).setting = ToGQString(edits_[i]->text());
    config.*into.state.setting = ToGQString(StateText());
}

void AddressForm::Clear(int stateEntry)
{
    for (QLineEdit* edit : edits_)
        edit->clear();
    state_->setCurrentIndex(stateEntry);
}

QString AddressForm::StateText() const { return state_->currentIndex() >= 0 ? state_->currentText() : QString(); }

bool AddressForm::IsComplete() const
{
    // An empty country passes this check as one without state and zip rules; the loop below is
    // what refuses it.
    if (!IsPlaceComplete(Text(&Fields::country)->text(), state_->currentIndex(), Text(&Fields::zip)->text()))
        return false;
    for (auto field : {&Fields::firstName, &Fields::lastName, &Fields::address1, &Fields::city, &Fields::country})
        if (Text(field)->text().isEmpty())
            return false;
    return true;
}

// Every entry outside kCanadianStates, the blank one included, sets USA, replacing whatever
// country was typed.
void AddressForm::OnStateChosen(int entry)
{
    Text(&Fields::country)->setText(entry >= 0 && IsCanadianState(state_->itemText(entry)) ? QStringLiteral("Canada")
                                                                                         : QStringLiteral("USA"));
}
