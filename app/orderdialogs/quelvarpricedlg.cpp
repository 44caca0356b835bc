/*
 * Works out and displays the cost of an order in a single pass through the constructor. Line
 * totals add up to the print subtotal, which may be raised to the minimum; shipping comes next,
 * and tax is taken on both. The order of these steps matters, since each one uses the result
 * before it. The three amounts stay available through the accessors after the dialog closes.
 */
#include "quelvarpricedlg.h"

#include "dialogcontrols.h"

#include "app/orders/gqxquelvarconfig.h"
#include "app/orders/orderprices.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// All four-element tables here share one index, the print size, which is also the index into the
// quantities and the argument to UnitPrice.
constexpr int kQuantityIds[4] = {1820, 1821, 1822, 1823};
constexpr int kLineTotalIds[4] = {1828, 1829, 1830, 1831};
constexpr int kSubtotalId = 2109;
constexpr int kShippingId = 2110;
constexpr int kTaxId = 2111;
constexpr int kTotalId = 2112;
constexpr int kTaxLabelId = 2113;
constexpr int kMinimumNoteId = 2123;
constexpr int kMinimumMarkId = 2124;

const char* const kRowLabels[4] = {"3.5 X 5 Prints:", "4 X 6 Prints:", "5 X 7 Prints:", "8 x 12 Prints:"};
// Display text only: the line totals are computed from UnitPrice, so a price change must be made
// in both places.
const char* const kUnitPrices[4] = {".35", ".45", "$.99", "$2.99"};

// The format must contain exactly one floating-point conversion, because asprintf doesn't check
// its arguments.
QString Money(const char* format, double value) { return QString::asprintf(format, value); }

QLabel* Value(int id, const QString& text)
{
    auto* label = Named(new QLabel(text), id);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

QuelvarPriceDlg::QuelvarPriceDlg(QWidget* parent, const std::array<uint32_t, 4>& q, const GQXQuelvarConfig& config,
                                 bool promotion)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Price Confirmation"));
    uint32_t prints = 0;
    for (uint32_t n : q)
        prints += n;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Pricing breakdown for the current order:")));
    auto* warning = new QLabel(QStringLiteral(
        "By sending this order you confirm that you hold the rights to these pictures and allow Zentova to "
        "archive and reproduce them."));
    warning->setWordWrap(true);
    layout->addWidget(warning);

    auto* details = new QGroupBox(QStringLiteral("Detail Breakdown"));
    auto* grid = new QGridLayout(details);
    for (int s = 0; s < 4; ++s) {
        // Amounts are kept unrounded and are cut to two decimals only when shown.
        double line = q[std::size_t(s)] * UnitPrice(s);
        subtotal_ += line;
        grid->addWidget(new QLabel(QString::fromUtf8(kRowLabels[s])), s, 0);
        grid->addWidget(new QLabel(QString::fromUtf8(kUnitPrices[s])), s, 1);
        grid->addWidget(Value(kQuantityIds[s], QString::number(q[std::size_t(s)])), s, 2);
        grid->addWidget(Value(kLineTotalIds[s], Money("$%.02f", line)), s, 3);
    }
    layout->addWidget(details);

    // Four prints costing 1.40 together are charged 3.00, while an order without prints stays at
    // 0. The line totals above keep their real amounts, and the asterisk and note explain the
    // difference.
    bool minimum = prints > 0 && subtotal_ < kMinimumCharge;
    if (minimum)
        subtotal_ = kMinimumCharge;
    shipping_ = ShippingCost(config.shippingMethod, prints);
    bool taxed = config.billState.Compare("WA", true) == 0;
    // Shipping is taxed along with the prints: 3.00 plus 2.00 shipping gives 5.00 x 0.088 = 0.44,
    // and a total of 5.44. For other states tax_ stays 0, so the total below needs no special
    // case.
    if (taxed)
        tax_ = (shipping_ + subtotal_) * kSalesTax;

    auto* totals = new QGroupBox(QStringLiteral("Totals"));
    auto* sums = new QGridLayout(totals);
    auto* mark = Named(new QLabel(QStringLiteral("*")), kMinimumMarkId);
    sums->addWidget(new QLabel(QStringLiteral("Print Cost:")), 0, 0);
    sums->addWidget(mark, 0, 1);
    sums->addWidget(Value(kSubtotalId, Money("$%.2f", subtotal_)), 0, 2);
    sums->addWidget(new QLabel(QStringLiteral("Shipping:")), 1, 0);
    sums->addWidget(Value(kShippingId, Money("$%.2f", shipping_)), 1, 2);
    auto* taxLabel = Named(new QLabel(QStringLiteral("State Sales Tax:")), kTaxLabelId);
    auto* tax = Value(kTaxId, Money("$%.2f", tax_));
    sums->addWidget(taxLabel, 2, 0);
    sums->addWidget(tax, 2, 2);
    sums->addWidget(new QLabel(QStringLiteral("Total:")), 3, 0);
    // A promotion replaces only the text of the total; the amounts above it and the accessors
    // still give the regular prices.
    QString total = promotion ? QStringLiteral("FREE PROMOTIONAL OFFER") : Money("$%.2f", tax_ + shipping_ + subtotal_);
    sums->addWidget(Value(kTotalId, total), 3, 2);
    layout->addWidget(totals);
    auto* note = Named(new QLabel(QStringLiteral("*There is a $3 minimum charge per order")), kMinimumNoteId);
    layout->addWidget(note);

    // Visibility is set after the labels have joined their layouts, because showing a widget that
    // has no parent would open it as a separate window. Hidden labels still exist and can be found
    // by their control ids.
    mark->setVisible(minimum);
    note->setVisible(minimum);
    taxLabel->setVisible(taxed);
    tax->setVisible(taxed);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Accept and reject end the exec call in DoModal, whose return value tells the caller whether
    // the order was confirmed.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
