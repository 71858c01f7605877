// Sets the sample's fields: two faults (Page through a named object, Button through an Actions
// pointer); the struct's field and the private one are not counted.
#include "editor/ActionsSample.h"

void wire(QWidget *panel, TSampleControls &controls, TActionsSample *ActionsSample) {
    TActionsSample sample(panel);
    sample.Page = panel;
    ActionsSample->Button = panel;
    controls.Panel = panel;
}
