#pragma once
// The address part that the billing and shipping pages share: name, address
// lines, city, state, zip, country and phone, each loaded from and stored to
// one setting, with the rule of what a complete address is: name, first
// address line, city and country always; for the USA and Canada also a
// state and a zip of the country's length. Choosing a state names its
// country.
#include "framework/text/gqstring.h"

#include <QObject>
#include <QString>

class GQXQuelvarConfig;
class QComboBox;
class QGridLayout;
class QLineEdit;

class AddressForm : public QObject {
public:
    // The control ids and the setting of each field.
    struct Field {
        int id;
        GQString GQXQuelvarConfig::*setting;
        int maxLength; // 0: no limit
    };
    struct Fields {
        Field firstName, mi, lastName, address1, address2, address3, city, state, zip, country, phone;
    };

    // The state list: the empty entry first, then the codes.
    static const char* const kStates[];
    static const int kStateCount;
    static bool IsCanadianState(const QString& code);
    // Whether country, state entry (0 the empty one) and zip make a complete
    // place: USA ("USA", "United States") needs a state and a zip of 5 or 10,
    // Canada ("CANADA", "CN") a state and a code of 6 or 7; trailing blanks
    // of the zip do not count.
    static bool IsPlaceComplete(const QString& country, int stateEntry, const QString& zip);

    // Makes the controls into grid, under the page parent.
    AddressForm(const Fields& fields, QWidget* page, QGridLayout* grid, int firstRow);

    void Load(const GQXQuelvarConfig& config);
    void Store(GQXQuelvarConfig& config) const { StoreAs(config, fields_); }
    // Stores the values into the settings of other fields (billing into shipping).
    void StoreAs(GQXQuelvarConfig& config, const Fields& into) const;
    // Empties every field and puts the state list on entry (-1: none chosen).
    void Clear(int stateEntry);
    bool IsComplete() const;
    // The chosen state's text, empty when none is chosen.
    QString StateText() const;

    QComboBox* States() const { return state_; }

private:
    static constexpr int kTextCount = 10;
    // The text fields, in the order of edits_.
    static const Field Fields::*const kTextFields[kTextCount];

    QLineEdit* MakeEdit(int index);
    QLineEdit* Text(const Field Fields::*field) const;
    void OnStateChosen(int entry);

    Fields fields_;
    QLineEdit* edits_[kTextCount] = {};
    QComboBox* state_;
};
