/*
 * Drives the card with simulated mouse input and checks its position, its mouse capture and its
 * rotation. A test creates the card, moves the pointer over it, presses or clicks, and lets events
 * run before it looks at the result, because the input arrives through the event loop and not
 * during the simulator's call.
 */
#include "card/test_util.h"

#include "card/card.h"
#include "card/settings.h"

#include <wx/uiaction.h>

// Real pointer events through the X server, as a user's mouse makes them.
class PointerTest : public CardTest
{
protected:
    void MoveTo(const wxPoint& point)
    {
        // The pause lets the card handle this motion before the next one is sent.
        m_mouse.MouseMove(point);
        RunEventsFor(30);
    }

    wxUIActionSimulator m_mouse;
};

TEST_F(PointerTest, DraggingKeepsThePressedPointUnderThePointer)
{
    CreateCard("a\tb\n");
    const wxPoint start = m_card->GetScreenPosition();
    MoveTo(start + wxPoint(10, 20));
    m_mouse.MouseDown();
    RunEventsFor(30);
    EXPECT_TRUE(m_card->HasCapture());
    // The press was at (10, 20) in the card. The fifth step puts the pointer at (70, 55), so the
    // card must have moved by (60, 35).
    for (int step = 1; step <= 5; ++step)
        MoveTo(start + wxPoint(10 + 12 * step, 20 + 7 * step));
    m_mouse.MouseUp();
    RunEventsUntil([this] { return !m_card->HasCapture(); });
    EXPECT_EQ(m_card->GetScreenPosition(), start + wxPoint(60, 35));
    EXPECT_FALSE(m_card->HasCapture());

    // Released: moving the pointer no longer moves the card.
    MoveTo(start + wxPoint(200, 200));
    EXPECT_EQ(m_card->GetScreenPosition(), start + wxPoint(60, 35));
    // The stored position changes only when the card closes.
    EXPECT_EQ(g_settings.PosX, -1);
}

TEST_F(PointerTest, DraggingWithTheMiddleButtonDoesNotMoveTheCard)
{
    CreateCard("a\tb\n");
    const wxPoint start = m_card->GetScreenPosition();
    MoveTo(start + wxPoint(10, 20));
    m_mouse.MouseDown(wxMOUSE_BTN_MIDDLE);
    for (int step = 1; step <= 3; ++step)
        MoveTo(start + wxPoint(10 + 15 * step, 20 + 5 * step));
    m_mouse.MouseUp(wxMOUSE_BTN_MIDDLE);
    RunEventsFor(50);
    EXPECT_EQ(m_card->GetScreenPosition(), start);
}

TEST_F(PointerTest, ADoubleClickStopsTheRotationAndAnotherStartsIt)
{
    g_settings.TimerInterval = 6000;
    CreateCard("a\tb\n");
    const wxPoint start = m_card->GetScreenPosition();
    MoveTo(start + wxPoint(30, 30));
    m_mouse.MouseDblClick();
    RunEventsUntil([this] { return !m_card->IsRotating(); });
    EXPECT_FALSE(m_card->IsRotating());
    EXPECT_FALSE(m_card->HasCapture());
    EXPECT_EQ(m_card->GetScreenPosition(), start);

    RunEventsFor(1000); // not taken for a triple click
    // Changed while the card stands still: the 7000 expected below shows that starting again reads
    // the setting anew.
    g_settings.TimerInterval = 7000;
    m_mouse.MouseDblClick();
    RunEventsUntil([this] { return m_card->IsRotating(); });
    EXPECT_TRUE(m_card->IsRotating());
    EXPECT_EQ(m_card->GetRotationInterval(), 7000);
    EXPECT_FALSE(m_card->HasCapture());
}

TEST_F(PointerTest, ALostCaptureIsTakenQuietlyAndTheNextReleaseIgnored)
{
    CreateCard("a\tb\n");
    MoveTo(m_card->GetScreenPosition() + wxPoint(10, 10));
    m_mouse.MouseDown();
    RunEventsFor(30);
    ASSERT_TRUE(m_card->HasCapture());
    // Another window taking the pointer away from the card, as a system
    // dialog does.
    m_card->ReleaseMouse();
    // A program's own ReleaseMouse sends no such event, so the test makes it by hand.
    wxMouseCaptureLostEvent lost(m_card->GetId());
    lost.SetEventObject(m_card);
    m_card->GetEventHandler()->ProcessEvent(lost);
    // The card holds no capture now. Releasing it a second time would raise a toolkit assert,
    // which main turns into a failure.
    m_mouse.MouseUp();
    RunEventsFor(50);
    EXPECT_FALSE(m_card->HasCapture());
}
