// basINI: routines over private profile (INI) files and the Windows profile (source
// name "INI"). Each routine is one or two profile calls; the module keeps no state.
//
// Flags are -1 (true) and 0 (false); a write is true only when its call returned exactly 1.
// Every routine but IniKeyNamesGet traps its run-time errors: it reports them to ErrReport
// as "INI" and its own name, and returns "", 0 or false.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/winsys/win_types.h"

namespace wendrix {

// A value of at most 191 characters; the default, exactly as given, when the key is
// missing or its value is empty.
std::string IniPrivateReadStr(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue);
// IniPrivateReadStr in two steps, for a caller that reads its keys before it acts on them:
// the read, and the report of a read that failed (the one IniPrivateReadStr gives at once),
// when the caller comes to that key.
struct IniRead {
    std::string value;  // "" when the read failed
    bool failed = false;
    LONG number = 0;
    std::string description;
};
IniRead IniPrivateReadStrUnreported(const std::string& file, const std::string& section,
                                    const std::string& key, const std::string& defaultValue);
void IniReportFailedRead(const IniRead& read);
// The value as a 16-bit integer (IniTextToInteger); text that does not convert is reported
// and gives 0.
short IniPrivateReadInt(const std::string& file, const std::string& section,
                        const std::string& key, short defaultValue);
Flag IniPrivateWrite(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value);
// Keeps the key with an empty value.
Flag IniKeyClearValue(const std::string& file, const std::string& section, const std::string& key);
Flag IniKeyRemove(const std::string& file, const std::string& section, const std::string& key);
// Removes the section header and every key under it.
Flag IniSectionRemove(const std::string& file, const std::string& section);
Flag IniPrivateFlushCache(const std::string& file);
// The section's key names, each followed by a NUL. Traps nothing: errors reach the caller.
std::string IniKeyNamesGet(const std::string& file, const std::string& section);
// The file's section names read from its text, each followed by a NUL, then one more NUL;
// two NULs when it has none; "" when the file cannot be read. A header is a line whose
// first character is "[" and whose first "]" is its last character.
std::string IniSectionNamesGet(const std::string& file);
// Fills names (indexed from 0) with the section names up to the first empty one and returns
// their count; 0, with names left as they were, when the file cannot be read.
short IniSectionNames(const std::string& file, std::vector<std::string>& names);
std::string IniWinReadStr(const std::string& section, const std::string& key,
                          const std::string& defaultValue);
// GetProfileIntA's value; one that does not fit 16 bits is reported and gives 0.
short IniWinReadInt(const std::string& section, const std::string& key, short defaultValue);
// Broadcasts the change (IniWinNotifyUpdate) after a successful write when notify is nonzero.
Flag IniWinWrite(const std::string& section, const std::string& key, const std::string& value,
                 Flag notify);
Flag IniWinFlushCache();
// Sends WM_WININICHANGE to every top-level window; the call's result.
LONG IniWinNotifyUpdate();

// A value's text as a 16-bit integer, as IniPrivateReadInt converts it: blanks around it
// ignored, an optional sign, decimal digits with an optional fraction that rounds to the
// nearest integer, a half to the even one. Raises RuntimeError 13 (Type mismatch) for any
// other text and 6 (Overflow) outside -32768..32767.
short IniTextToInteger(std::string_view text);

// The window-position value of a form: "Left, Top, Width, Height" in twips, joined by ", ".
Flag IniFormPositionSave(Form& form, const std::string& file, const std::string& section,
                         const std::string& key);
// Restores the form from that value and returns true; centres it at its size and returns
// false when the value is missing or holds a "-"; reports a value without Left and Top and
// returns false without moving the form.
Flag IniFormPositionLoad(Form& form, const std::string& file, const std::string& section,
                         const std::string& key);

}  // namespace wendrix
