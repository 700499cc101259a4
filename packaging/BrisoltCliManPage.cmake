# Writes the brisolt-cli manual page from the tool's own --help text, so the page always lists
# the commands and options the installed tool accepts.
#   cmake -DCLI=path/to/brisolt-cli -DOUT=brisolt-cli.1 -DVERSION=x.y.z -DDATE=yyyy-mm-dd -P ...
execute_process(COMMAND "${CLI}" --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "brisolt-cli --help failed: ${result}")
endif()

# roff: a backslash is written \e, a minus sign \-, and a line may not start with . or '.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "${help}")

# The usage lines up to the first empty line are the synopsis, the rest the description.
string(FIND "${help}" "\n\n" split)
string(SUBSTRING "${help}" 0 ${split} synopsis)
math(EXPR rest "${split} + 2")
string(SUBSTRING "${help}" ${rest} -1 description)
string(REGEX REPLACE "^Usage:\n" "" synopsis "${synopsis}")

file(WRITE "${OUT}" ".TH BRISOLT\\-CLI 1 \"${DATE}\" \"Brisolt ${VERSION}\" \"User Commands\"
.SH NAME
brisolt\\-cli \\- design and render Turkish e\\-document stylesheets without a window
.SH SYNOPSIS
.nf
${synopsis}
.fi
.SH DESCRIPTION
.B brisolt\\-cli
runs the design and the rendering of the
.BR brisolt (1)
window without a window. It needs no display: PDF and PNG output start the web engine headless.
.PP
.nf
${description}.fi
.SH SEE ALSO
.BR brisolt (1)
")
