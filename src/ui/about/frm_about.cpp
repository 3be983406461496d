#include "ui/about/frm_about.h"

namespace wendrix {

void ShowAboutBox() {}

}  // namespace wendrix
