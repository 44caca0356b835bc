// The application's scanning command: the scanner panel, whose pictures join
// the order through the browse shell's order sheet (app/scan/scanorder).
#include "ctwainpaneldlg.h"
#include "quelvarapplication.h"

void QuelvarApplication::OnTwainAcquire() { RunTwainPanel(nullptr); }
