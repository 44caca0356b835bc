// The application's scanning command: the scanner panel, whose pictures join
// the order through the browse shell's order sheet (app/scan/scanorder).
#include "quelvarapplication.h"

#include "app/scan/ctwainpaneldlg.h"

void QuelvarApplication::OnTwainAcquire() { RunTwainPanel(nullptr); }
