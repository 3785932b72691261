#pragma once

#include "viewer/morvek.h"

#include <QString>
#include <QStringList>

// The slot whose picture the form's picture area shows, or 0 when it shows
// none.
int shownSlot(const Morvek &form);

// Drives a real Morvek one event at a time, the way the user and the timer
// would, and tells which frame slot it shows.
//
// A script is a list of tokens separated by spaces:
//   a number    one tick, which is expected to show that slot
//   '<c>'       the character c typed on the picture area
//   click       a click on the picture area
//   move+       a pointer move whose X + Y is larger than the last one's
//   move-       a pointer move whose X + Y is smaller than the last one's
//   n=<value>   a command written straight into the pending command n
//   |           the end of start-up: what stands before it happens while
//               start-up is filling the frame slots (inside its first
//               event pass), what follows happens after it
// play() returns the script with each number replaced by the slot that the
// tick really showed, so a test compares the two strings.
class ViewerDriver
{
public:
    // The window is built but not shown, and its own timer is cut off from
    // the tick handler: the script alone decides when a tick comes.
    ViewerDriver();

    Morvek &form() { return m_form; }

    QString play(const QString &script);

    // The slot whose picture the picture area shows, or 0 when it shows none.
    int shownSlot() const { return ::shownSlot(m_form); }

private:
    QString run(const QString &token);

    Morvek m_form;
    QStringList m_played;
};
