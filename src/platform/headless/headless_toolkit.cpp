/*
 * Stands in for both the screen and the user: answers come from members a test fills beforehand,
 * and message boxes and pointer changes are recorded for it to read afterwards.
 */
#include "platform/headless/headless_toolkit.h"

#include "platform/os/bmp_file.h"
#include "platform/winsys/win_constants.h"

namespace wendrix {

void HeadlessToolkit::runModal(Form& form) {
    auto it = modalScripts.find(form.name());
    if (it != modalScripts.end()) {
        // Copy: the script may replace itself while it runs.
        auto script = it->second;
        script(form);
    }
    // Also reached when no script is set for the form's name.
    if (form.isLoaded()) form.userClose();
}

int HeadlessToolkit::messageBox(const std::string& text, UINT style, const std::string& caption) {
    int answer;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    } else {
        // The low four bits of style choose the buttons, so a Yes/No box with an icon, 0x24, still
        // gives 4 and answers IDYES.
        answer = (style & 0x0F) == MB_YESNO ? IDYES : IDOK;
    }
    boxes.push_back(ShownBox{text, style, caption, answer});
    if (onBox) onBox(boxes.back());
    return answer;
}

bool HeadlessToolkit::setClipboardText(const std::string& text) {
    if (clipboardLocked) return false;
    clipboard = text;
    return true;
}

void HeadlessToolkit::setMousePointer(int pointer) {
    pointer_ = pointer;
    pointerHistory.push_back(pointer);
}

std::optional<Picture> HeadlessToolkit::loadPicture(const std::string& path) {
    return readBmpFile(path);
}

}  // namespace wendrix
