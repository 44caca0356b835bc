/*
 * Answers from Qt's primary screen and system locale, through one replaceable object that the text
 * defaults reach by CurrentTextEnvironment.
 */
#include "textenvironment.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <utility>

int TextEnvironment::ScreenDpi() const
{
    // Without a QGuiApplication there is no screen to ask; the cast also gives null when no
    // application object exists.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 0;
}

int TextEnvironment::CountryCode() const
{
    // Only whether the user is in Japan changes a default (the character
    // set), so the territories with a dialling code here are few.
    switch (QLocale::system().territory()) {
    case QLocale::Japan: return 81;
    case QLocale::UnitedStates:
    case QLocale::Canada: return 1;
    case QLocale::UnitedKingdom: return 44;
    case QLocale::Germany: return 49;
    case QLocale::France: return 33;
    default: return 0;
    }
}

namespace {
std::unique_ptr<TextEnvironment>& Installed()
{
    static std::unique_ptr<TextEnvironment> environment = std::make_unique<TextEnvironment>();
    return environment;
}
} // namespace

const TextEnvironment& CurrentTextEnvironment() { return *Installed(); }

std::unique_ptr<TextEnvironment> SetTextEnvironment(std::unique_ptr<TextEnvironment> environment)
{
    // Null is replaced before the exchange, so CurrentTextEnvironment has an object to
    // dereference. References it gave out earlier now depend on the returned owner staying alive.
    if (!environment)
        environment = std::make_unique<TextEnvironment>();
    return std::exchange(Installed(), std::move(environment));
}
