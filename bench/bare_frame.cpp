// A frame of the card's size and style and nothing else: the floor for how
// fast the card can appear.
#include <wx/app.h>
#include <wx/frame.h>

class BareApp : public wxApp
{
public:
    bool OnInit() override
    {
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxDefaultSize,
                                     wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP | wxBORDER_NONE);
        frame->SetSize(100, 100, 250, 75);
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(BareApp);
