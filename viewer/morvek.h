#pragma once

#include "platform/fixedwindow.h"
#include "platform/imagearray.h"
#include "platform/picturebox.h"
#include "platform/ticktimer.h"

#include <QPixmap>

#include <array>

// The viewer's one window. It plays the eight built-in frames of the turning
// joint in a loop, steered by the keyboard and the pointer.
//
// Like the controls, the viewer state and the handlers are open, so that the
// tests can drive the window one event at a time and read what it holds.
class Morvek : public platform::FixedWindow
{
    Q_OBJECT

public:
    Morvek();
    // Takes frames whose decoding was started earlier, see decodeFrames().
    explicit Morvek(platform::ImageArray::Decoding frames);

    // Starts decoding the window's frames on worker threads; this may come
    // before the application object exists, so that the two overlap.
    static platform::ImageArray::Decoding decodeFrames();

    // The controls, declared in the order in which they come into being.
    platform::PictureBox Picture1; // shows the frames; takes every key and mouse action
    platform::TickTimer Timer1;    // drives the stepping; counts from its creation
    platform::ImageArray Image1;   // the eight decoded frames, holders 1 to 8

    // The viewer state. Every field reads 0 until it is first assigned.
    int l = 0;   // frame offset 0 to 7; the slot shown is 1 + l + hl * v2
    int n = 0;   // pending command, or 1 while running: 3 start forward, -1 start
                 // backward, 2 stop or step forward, -2 stop or step backward, 0 idle
    int m = 0;   // 1 while a backward run is marked
    int mm = 0;  // 1 while a forward run started by a key is marked
    int nm = 0;  // pointer mode: 0 sets the tick interval, 1 steps by hand
    int n1 = 0;  // n, mm and m as they were when stepping by hand began
    int mm1 = 0;
    int m1 = 0;
    int hl = 0;  // frame-set offset, in sets of v2 slots
    int v1 = 0;  // one step backward modulo v2
    int v2 = 0;  // number of frames, the modulus
    float XYold = 0; // X + Y of the previous pointer move
    std::array<QPixmap, 9> pic; // frame slots; slots 1 to 8 share the holders' pictures

    // The handlers, one for each event.
    void Form_Activate();
    void Timer1_Timer();
    void Picture1_Click();
    void Picture1_DblClick();
    void Picture1_KeyPress(qint16 KeyAscii);
    void Picture1_MouseMove(Qt::MouseButtons Button, Qt::KeyboardModifiers Shift, float X, float Y);
};
