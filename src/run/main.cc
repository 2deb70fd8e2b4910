// densescale: scales dense samples onto [-1, +1] by per-feature bounds.
//
//   densescale maxminfile testfile_withoutcol outputfile
//
// main alone prints messages and picks the exit status: 0 after a complete
// run, 1 after any failure.
#include <unistd.h>

#include "data/feature_tables.h"
#include "number_io/output_stream.h"
#include "run/messages.h"
#include "run/quote_name.h"
#include "run/run.h"
#include "run/standard_streams.h"

namespace densescale {

namespace {

// The usage message, with the program name glued to "outputfile", then a
// blank: the text exactly as scripts expect it, slip or not. Only a
// terminal, where no script reads it, gets the name quoted, if it is not
// plain text.
void report_usage(const char* prog) {
  error_message text;
  text.append("usage: maxminfile testfile_withoutcol outputfile");
  if (::isatty(STDERR_FILENO))
    quote_name(prog, text);
  else
    text.append(prog);
  text.append(" \n");
  text.flush();
}

}  // namespace

}  // namespace densescale

using namespace densescale;

int main(int argc, char** argv) {
  const char* prog = start_program(argc, argv);
  output_stream& echo = standard_output();
  // The argument count comes first, even before the usage check. It looks
  // like a leftover, but it is the first line of the echo that scripts
  // compare byte for byte: keep it.
  echo.put_int(argc);
  echo.write("\n");
  int status = 0;
  // Where standard output writes into an input, not a byte of the echo may
  // reach it; where standard error does, no message may.
  bool echo_is_input = false, quiet = false;
  if (argc <= 3) {
    report_usage(prog);
    status = 1;
  } else {
    static feature_tables tables;
    run_failure f = scale_files(argv + 1, tables, echo);
    echo_is_input = f.echo_is_input;
    quiet = f.quiet;
    if (f) {
      if (!quiet) report_failure(prog, f);
      status = 1;
    }
  }
  if (echo_is_input) return status;
  if (run_failure f = finish_standard_output(echo)) {
    if (!quiet) report_failure(prog, f);
    status = 1;
  }
  return status;
}
