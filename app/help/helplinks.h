#pragma once
// Where a link of a help page may lead: pages and pictures inside the help
// folder open in the help window, web pages (http, https) in the desktop's
// browser, and nothing else (other folders, other schemes) is followed.
#include <QString>
#include <QUrl>

#include <functional>

enum class HelpLink { kNavigate, kExternal, kRefused };

// What following url (already resolved against the page) does, for the help
// folder helpFolder (an absolute path).
HelpLink ClassifyHelpLink(const QUrl& url, const QString& helpFolder);

// Opens a web page in the desktop's browser; false when it could not.
using DesktopBrowser = std::function<bool(const QUrl&)>;
bool OpenInDesktopBrowser(const QUrl& url);
// Installs another opener (tests record); an empty one restores the desktop's.
void SetDesktopBrowser(DesktopBrowser browser);
