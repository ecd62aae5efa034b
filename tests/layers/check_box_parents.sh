#!/bin/sh
# Checks that every message box and question of a source tree (src/ unless
# another root is given) is raised above a window: through
# platform::message_box or platform::text_from_user (platform/messageboxes.h),
# which raise it above the window it speaks for, or, for the dialogs the
# program builds itself, with a parent that is a window. Prints each
# statement that breaks this and fails (exit 1); an unusable root exits 2.
#
# Refused:
#   - wxMessageBox, wxGetTextFromUser, wxGetPasswordFromUser,
#     wxGetNumberFromUser anywhere but platform/messageboxes.cpp (their parent
#     is an argument one may leave out);
#   - the choosers and selectors (wxGetSingleChoice..., wxGetMultipleChoices,
#     wxGetSelectedChoices, wxFileSelector, wxDirSelector,
#     wxGetColourFromUser, wxGetFontFromUser, wxAboutBox) given no window
#     (this, a parent, a frame or dialog, or platform::seller_window());
#   - wxLogError, wxLogWarning, wxLogMessage: in the program they raise a box
#     at idle time above a window the toolkit guesses (a notice goes above
#     the window the seller works in);
#   - a message box, text entry, chooser or file dialog built with no parent
#     (nullptr, NULL, 0) or a guessed one (the application's top window, the
#     active window): the toolkit then puts it under whichever window it
#     guesses, often not the one the seller looks at;
#   - platform::message_box or platform::text_from_user given a literal null
#     window: name the window that asks, or platform::seller_window() where
#     no window asks.
# Statements are read from the line where they start to their semicolon;
# comment lines are skipped.
#
#   check_box_parents.sh [ROOT] [--each-file-refused]
#
# With --each-file-refused (the check's own test, on a tree of planted
# faults), the check passes only when every file of ROOT has a refused
# statement.
set -eu
root=${1:-$(dirname "$0")/../../src}
each=${2:-}
if [ ! -d "$root" ]; then
    echo "check_box_parents: $root is not a folder" >&2
    exit 2
fi
cd "$root"
files=$(find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inc' \) | sed 's|^\./||' | sort)
if [ -z "$files" ]; then
    echo "check_box_parents: no sources under $root" >&2
    exit 2
fi

found=$(printf '%s\n' "$files" | tr '\n' '\0' | xargs -0 awk '
    function check(text, line, file) {
        if (file != "platform/messageboxes.cpp" &&
            text ~ /(^|[^A-Za-z0-9_:])wx(MessageBox|GetTextFromUser|GetPasswordFromUser|GetNumberFromUser)[ \t]*\(/)
            printf "%s:%d: a box raised without platform::message_box or platform::text_from_user\n", file, line
        if (text ~ /(^|[^A-Za-z0-9_:])wx(GetSingleChoice[A-Za-z]*|GetMultipleChoices|GetSelectedChoices|FileSelector|DirSelector|GetColourFromUser|GetFontFromUser|AboutBox)[ \t]*\(/ &&
            text !~ /[(,][ \t]*(this|[A-Za-z_]*parent[A-Za-z_]*|[A-Za-z_&.>-]*(frame|dialog_?)|(platform::)?(seller_window|box_parent)\([^)]*\))[ \t]*[,)]/)
            printf "%s:%d: a chooser given no window: pass the window it speaks for\n", file, line
        if (text ~ /(^|[^A-Za-z0-9_:])wxLog(Error|Warning|Message)[ \t]*\(/)
            printf "%s:%d: a log box above a window the toolkit guesses: a notice or platform::message_box\n", file, line
        if (text ~ /wxProgressDialog[^;]*\(.*,[ \t]*(nullptr|NULL|wxTheApp[^,]*|[A-Za-z_:]*[Tt]op_?[Ww]indow\(\))[ \t]*(,|\))/)
            printf "%s:%d: a progress box built with no parent or a guessed one: give it platform::box_parent(the window it speaks for)\n", file, line
        if (text ~ /wx(Message|RichMessage|GenericMessage|TextEntry|PasswordEntry|NumberEntry|SingleChoice|MultiChoice|File|Dir|Colour|Font)Dialog[^;({]*[({][ \t]*(nullptr|NULL|0[ \t]*,|wxTheApp|wxApp::|wxGetActiveWindow|[A-Za-z_:]*[Tt]op_?[Ww]indow)/)
            printf "%s:%d: a box built with no parent or a guessed one: give it platform::box_parent(the window it speaks for)\n", file, line
        if (text ~ /(message_box|text_from_user)[ \t]*\(.*,[ \t]*(nullptr|NULL)[ \t]*\)/)
            printf "%s:%d: a box given a null window: name the window that asks, or platform::seller_window()\n", file, line
    }
    FNR == 1 {
        if (statement != "") check(statement, start, last)
        statement = ""
        last = FILENAME
    }
    /^[ \t]*\/\// { next }
    {
        if (statement == "") start = FNR
        statement = statement " " $0
        if ($0 ~ /;/ || $0 ~ /[{}][ \t]*$/) {
            check(statement, start, FILENAME)
            statement = ""
        }
    }
    END { if (statement != "") check(statement, start, last) }
    ')

status=0
if [ -n "$found" ]; then
    printf '%s\n' "$found" | sed "s|^|$root/|"
    status=1
fi
if [ "$each" = "--each-file-refused" ]; then
    missed=0
    for f in $files; do
        if ! printf '%s\n' "$found" | grep -q "^$f:"; then
            echo "check_box_parents: nothing refused in $root/$f"
            missed=1
        fi
    done
    exit "$missed"
fi
if [ "$status" -ne 0 ]; then
    echo "check_box_parents: boxes of $root not raised above a window (see platform/messageboxes.h)"
fi
exit "$status"
