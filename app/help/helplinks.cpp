/*
 * Sorts links by scheme first and, for local files, by their real place on disk. Opening a web
 * page goes through a replaceable function, with the desktop's own service as the fallback.
 */
#include "helplinks.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {
DesktopBrowser& Opener()
{
    static DesktopBrowser opener;
    return opener;
}
} // namespace

HelpLink ClassifyHelpLink(const QUrl& url, const QString& helpFolder)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? HelpLink::kRefused : HelpLink::kExternal;
    if (scheme != QLatin1String("file") || helpFolder.isEmpty())
        return HelpLink::kRefused;
    // Symbolic links and ".." are resolved first, so neither leads out of the folder.
    QString folder = QFileInfo(helpFolder).canonicalFilePath();
    QString target = QFileInfo(url.toLocalFile()).canonicalFilePath();
    // A canonical path is empty when the file does not exist, so missing pages are refused here.
    if (folder.isEmpty() || target.isEmpty())
        return HelpLink::kRefused;
    // The added slash keeps a sibling such as "Htm Files2" from matching "Htm Files", and refuses
    // the folder itself.
    return target.startsWith(folder + QLatin1Char('/')) ? HelpLink::kNavigate : HelpLink::kRefused;
}

bool OpenInDesktopBrowser(const QUrl& url)
{
    return Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
}

void SetDesktopBrowser(DesktopBrowser browser) { Opener() = std::move(browser); }
