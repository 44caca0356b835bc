#pragma once
// "Price Confirmation": the prints per size, their line totals, the print
// subtotal (at least the $3 minimum when there are prints), shipping by the
// chosen method, Washington sales tax and the total, or the promotion's free
// offer. It only displays; "order.dat" carries its own values.
#include <QDialog>

#include <array>
#include <cstdint>

class GQXQuelvarConfig;
class QLabel;

class QuelvarPriceDlg : public QDialog {
public:
    static constexpr unsigned kTemplateId = 1252;
    static constexpr double kMinimumCharge = 3.00;
    static constexpr double kSalesTax = 0.088;

    // The settings give the shipping method and the billing state.
    QuelvarPriceDlg(QWidget* parent, const std::array<uint32_t, 4>& quantities, const GQXQuelvarConfig& config,
                    bool promotion);

    int DoModal() { return exec(); }
    double Subtotal() const { return subtotal_; }
    double Shipping() const { return shipping_; }
    double Tax() const { return tax_; }

private:
    double subtotal_ = 0;
    double shipping_ = 0;
    double tax_ = 0;
};
