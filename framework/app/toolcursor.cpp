/*
 * Turns a tool's cursor index into a QCursor and puts it on the widget under the mouse. ChoiceOf
 * maps the index to a system shape or a resource id, and Pick looks that id up among the
 * registered cursors. Resources therefore have to be registered before SetToolCursor runs; a
 * cursor already picked does not change when one is added later.
 */
#include "toolcursor.h"

#include <QApplication>
#include <QWidget>

#include <map>

namespace {

// A choice is a system shape or a resource id; fallback is tried when the resource is missing.
struct Choice {
    int resource = 0; // 0: the system shape
    Qt::CursorShape shape = Qt::ArrowCursor;
    int fallback = 0; // a second resource id tried first (only index 1 and 49 have one)
    Qt::CursorShape fallbackShape = Qt::ArrowCursor;
    bool direct = false; // the arrow without further steps
};

Choice ChoiceOf(int index)
{
    static const std::map<int, int> resources = {
        {2, 102},  {3, 104},  {4, 105},  {5, 106},  {6, 107},  {7, 108},  {8, 109},  {9, 110},  {11, 101},
        {12, 111}, {13, 112}, {14, 113}, {15, 114}, {16, 115}, {17, 116}, {18, 117}, {19, 118}, {20, 119},
        {21, 121}, {22, 120}, {24, 122}, {27, 103}, {34, 135}, {36, 136}, {40, 126}, {41, 127}, {42, 128},
        {43, 129}, {44, 131}, {45, 130}, {46, 132}, {47, 133}, {48, 134}, {66, 137}, {67, 138}, {68, 139},
        {69, 140}, {70, 141}, {71, 142}, {72, 143}, {73, 146}, {74, 147}, {75, 148}, {76, 149}, {77, 150},
        {78, 151}, {79, 152}, {80, 153}, {81, 154}, {82, 155}, {83, 880},
    };
    static const std::map<int, Qt::CursorShape> systemShapes = {
        {10, Qt::CrossCursor},     {23, Qt::IBeamCursor},    {30, Qt::SizeBDiagCursor},
        {31, Qt::SizeVerCursor},   {32, Qt::SizeFDiagCursor}, {33, Qt::SizeHorCursor},
        {35, Qt::SizeAllCursor},
    };
    // An index found in neither table keeps these defaults and ends as the plain arrow.
    Choice c;
    if (index == 26 || index == 28 || index == 29) {
        c.direct = true;
        return c;
    }
    if (index == 1) {
        // With no second id, a missing resource leads straight to the wait shape, and Pick tries
        // no raised id for 157.
        c.resource = 157;
        c.fallbackShape = Qt::WaitCursor;
        return c;
    }
    if (index == 49) {
        c.resource = 144;
        c.fallback = 108;
        return c;
    }
    if (auto shape = systemShapes.find(index); shape != systemShapes.end()) {
        c.shape = shape->second;
        return c;
    }
    auto it = resources.find(index);
    if (it != resources.end())
        c.resource = it->second;
    return c;
}

QCursor Pick(const Choice& c)
{
    if (c.direct || c.resource == 0)
        return QCursor(c.shape);
    // Both plain ids are tried before either raised one. Index 49 thus tries 144, 108, 1144 and
    // 1108 in that order, then settles for the arrow.
    for (int id : {c.resource, c.fallback}) {
        if (id == 0)
            continue;
        if (auto cursor = FindCursorResource(static_cast<unsigned>(id)))
            return *cursor;
    }
    // The program's alternative cursors carry the id raised by 1000.
    for (int id : {c.resource, c.fallback}) {
        if (id == 0 || id == 157 || id == 880)
            continue;
        if (auto cursor = FindCursorResource(static_cast<unsigned>(id + 1000)))
            return *cursor;
    }
    return QCursor(c.fallbackShape);
}

std::map<unsigned, QCursor>& Registered()
{
    // Built on first use, so registration works even from another file's static initialisers.
    static std::map<unsigned, QCursor> cursors;
    return cursors;
}

int currentIndex = 0;
QCursor currentCursor;

} // namespace

// Registering an id again replaces its cursor.
void RegisterCursorResource(unsigned id, const QCursor& cursor) { Registered()[id] = cursor; }

std::optional<QCursor> FindCursorResource(unsigned id)
{
    auto it = Registered().find(id);
    if (it == Registered().end())
        return std::nullopt;
    return it->second;
}

// Returns the previous index, so a caller can restore it later. With no widget of the program
// under the mouse, the cursor is only remembered for CurrentToolCursor.
int SetToolCursor(int index)
{
    currentCursor = Pick(ChoiceOf(index));
    if (QWidget* w = QApplication::widgetAt(QCursor::pos()))
        w->setCursor(currentCursor);
    int previous = currentIndex;
    currentIndex = index;
    return previous;
}

QCursor CurrentToolCursor() { return currentCursor; }
