#!/bin/sh
# Writes a man page from a program's own --help text, so the page never
# drifts from the program. When the help lists commands ("commands:" followed
# by "  NAME  SUMMARY" lines), each command gets a section made from
# "PROGRAM NAME --help".
#
#   make-man.sh OUTPUT PROGRAM NAME "ONE-LINE DESCRIPTION" VERSION DATE SEE-ALSO
#
# Plain sh and awk: building the package needs nothing else.
set -eu

[ $# -eq 7 ] || { echo "usage: make-man.sh OUTPUT PROGRAM NAME DESCRIPTION VERSION DATE SEE-ALSO" >&2; exit 2; }
output=$1 program=$2 name=$3 description=$4 version=$5 date=$6 seealso=$7

# help2roff PART: the help text on standard input as roff. PART "usage" gives
# the usage lines, "body" the rest (without a command list).
help2roff() {
  awk -v part="$1" '
    function esc(s) {
      gsub(/\\/, "\\e", s)
      return s
    }
    # Dashes that start an option are minus signs; hyphens inside words stay.
    function dashes(s) {
      while (match(s, /(^|[ (\[|'"'"',=])-/)) {
        s = substr(s, 1, RSTART + RLENGTH - 2) "\\-" substr(s, RSTART + RLENGTH)
        while (match(s, /\\-[-]/)) s = substr(s, 1, RSTART + 1) "\\-" substr(s, RSTART + 3)
      }
      return s
    }
    function all_dashes(s) { gsub(/-/, "\\-", s); return s }
    # A line of running text: protect a leading dot or quote from roff.
    function text(s) { s = dashes(esc(s)); if (s ~ /^[.'"'"']/) s = "\\&" s; return s }
    # Option words bold, their arguments italic.
    function tag(s,   n, w, i, out) {
      n = split(s, w, " ")
      out = ""
      for (i = 1; i <= n; i++) {
        out = out (i > 1 ? " " : "") (w[i] ~ /^-/ ? "\\fB" : "\\fI") all_dashes(esc(w[i])) "\\fR"
      }
      return out
    }
    function close_nf() { if (nf) { print ".fi"; print ".RE"; nf = 0 } }
    function para() { close_nf(); if (need_pp) { print ".PP"; need_pp = 0 } }

    BEGIN { state = "usage"; nf = 0; need_pp = 0; opt = 0; pending_tag = 0 }

    state == "usage" && /^usage: / { sub(/^usage: /, ""); if (part == "usage") print all_dashes(esc($0)); next }
    state == "usage" && /^[ \t]/ { sub(/^       /, ""); if (part == "usage") print all_dashes(esc($0)); next }
    state == "usage" { state = "body" }
    part != "body" { next }

    /^commands:$/ { skipping = 1; next }
    skipping && /^$/ { skipping = 0; next }
    skipping { next }

    /^[ \t]*$/ { close_nf(); need_pp = printed; opt = 0; pending_tag = 0; next }

    # An option: "  --name ARG   description", the description perhaps on the next lines.
    /^ +-/ {
      close_nf()
      line = $0
      indent = match(line, /[^ ]/) - 1
      line = substr(line, indent + 1)
      desc = ""
      if (match(line, /  +/)) {
        desc = substr(line, RSTART + RLENGTH); line = substr(line, 1, RSTART - 1)
      } else if (match(line, /^-[^ ]+( [^ a-z]*[A-Z][^ a-z]*)? [a-z(]/) && index(substr(line, RLENGTH), " ")) {
        # One blank before the description: the tag ends with its upper-case arguments.
        desc = substr(line, RLENGTH); line = substr(line, 1, RLENGTH - 2)
      }
      print (pending_tag ? ".TQ" : ".TP 10")
      print tag(line)
      need_pp = 0
      gsub(/  +/, " ", desc)
      if (desc != "") { print text(desc); pending_tag = 0 } else pending_tag = 1
      printed = 1
      opt = 1; opt_indent = indent
      next
    }
    # Deeper-indented lines under an option continue its description.
    opt && /^ +/ && match($0, /[^ ]/) - 1 > opt_indent {
      s = $0; sub(/^ +/, "", s); gsub(/  +/, " ", s); print text(s); pending_tag = 0; next
    }
    # Other indented lines (examples, tables) keep their layout.
    /^ +/ {
      if (!nf) { para(); print ".RS 2"; print ".nf"; nf = 1 }
      opt = 0
      s = $0; sub(/^  /, "", s); print all_dashes(text(s)); printed = 1; next
    }
    { if (opt) { need_pp = 1; opt = 0 } para(); print text($0); printed = 1 }
    END { close_nf() }
  '
}

help=$("$program" --help)
upper=$(printf '%s' "$name" | tr 'a-z' 'A-Z' | sed 's/-/\\-/g')
tmp="$output.tmp"
{
  echo ".\\\" Made by make-man.sh from the output of '$name --help'; do not edit."
  echo ".TH $upper 1 \"$date\" \"GPS Tarnwell $version\" \"User Commands\""
  echo ".SH NAME"
  echo "$name \\- $description"
  echo ".SH SYNOPSIS"
  echo ".nf"
  printf '%s\n' "$help" | help2roff usage | sed "s/^$(printf '%s' "$name" | sed 's/-/\\\\-/g')/\\\\fB&\\\\fR/"
  echo ".fi"
  echo ".SH DESCRIPTION"
  printf '%s\n' "$help" | help2roff body
  commands=$(printf '%s\n' "$help" | sed -n '/^commands:$/,/^$/p' | awk '/^  [a-z]/ { print $1 }')
  if [ -n "$commands" ]; then
    echo ".SH COMMANDS"
    for command in $commands; do
      summary=$(printf '%s\n' "$help" | sed -n "s/^  $command  *//p" | head -n 1)
      sub=$("$program" "$command" --help)
      echo ".SS $command"
      printf '%s\n' "$summary" | help2roff body
      echo ".PP"
      echo ".RS 2"
      echo ".nf"
      printf '%s\n' "$sub" | help2roff usage
      echo ".fi"
      echo ".RE"
      echo ".PP"
      printf '%s\n' "$sub" | help2roff body
    done
  fi
  echo ".SH SEE ALSO"
  first=1
  for page in $seealso; do
    [ $first -eq 1 ] || printf ',\n'
    printf '\\fB%s\\fR(1)' "$(printf '%s' "$page" | sed 's/-/\\-/g')"
    first=0
  done
  printf '\n'
} > "$tmp"
mv "$tmp" "$output"
