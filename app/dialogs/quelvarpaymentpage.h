#pragma once
// "Payment Data": shipping method, card type, card number and expiry. A
// stored card number shows masked but for its last four characters and is
// checked again only when typed anew or when the card type changes. The
// expiry years are this year and the next 15; the settings keep a year as
// year - 1999.
#include "userinformationpage.h"

#include <QString>

class QButtonGroup;
class QComboBox;
class QLineEdit;

class QuelvarPaymentPage : public UserInformationPage {
public:
    static constexpr unsigned kTemplateId = 8014;
    static constexpr int kShippingId = 1802;
    static constexpr int kVisaId = 1163;
    static constexpr int kMasterCardId = 1164;
    static constexpr int kAmericanExpressId = 1165;
    static constexpr int kCardNumberId = 2092;
    static constexpr int kMonthId = 2132;
    static constexpr int kYearId = 2133;
    static constexpr int kYearCount = 16;
    enum CardType { kVisa, kMasterCard, kAmericanExpress };

    explicit QuelvarPaymentPage(GQXQuelvarConfig& config);

    bool IsComplete() const;
    // Whether text (when typed, else the stored number) fits the chosen card type.
    bool CheckCardNumber(const char* text) const;
    // Whether the chosen month and year are this month or later.
    bool IsExpiryValid() const;
    bool validatePage() override;
    void ClearForm() override;
    void SaveToConfig() override;

    // The year the first entry of the year list stands for.
    int FirstYear() const { return firstYear_; }

protected:
    void LoadFromConfig() override;

private:
    QComboBox* shipping_;
    QButtonGroup* cardType_;
    QLineEdit* number_;
    QComboBox* month_;
    QComboBox* year_;
    int firstYear_;
    int loadedType_ = -1;
    bool numberTyped_ = false;
};
