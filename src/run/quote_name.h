// File and program names as messages show them: one line each, and never
// a byte that a terminal would take for a command.
#ifndef DENSESCALE_RUN_QUOTE_NAME_H_
#define DENSESCALE_RUN_QUOTE_NAME_H_

#include <string_view>

namespace densescale {

// Where quoted text goes, piece by piece.
class text_sink {
 public:
  // Takes the next piece of the text.
  virtual void append(std::string_view text) = 0;

 protected:
  ~text_sink() = default;
};

// Whether `name` can be shown as it is: not empty, valid UTF-8 with no
// control character (C0, DEL or C1).
bool is_plain_name(std::string_view name);

// Appends to `out` `name` unchanged when it is plain; otherwise quoted as a POSIX shell with
// $'...' reads it back: printable runs in single quotes (a quote as '\''),
// the rest in $'...' as \a \b \t \n \v \f \r or three octal digits, so that
// "evil\033[31mRED" shows as 'evil'$'\033''[31mRED', and the empty name
// as ''. A byte that is not part of valid UTF-8 is escaped alone.
void quote_name(std::string_view name, text_sink& out);

}  // namespace densescale

#endif  // DENSESCALE_RUN_QUOTE_NAME_H_
