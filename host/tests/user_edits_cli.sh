#!/bin/sh
# qvhost user-edits cases that need more than one command line, on a temporary copy of the sample data.
#   user_edits_cli.sh QVHOST SAMPLE_DATA locked|semicolon
# locked: a save while another program holds the database's write lock fails with exit 1 naming the
#   database, and the file keeps the earlier edit.
# semicolon: a database path holding ";" exits 1 naming it, and no file is made for it.
set -u
qv=$1
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cp -r "$2/poi" "$2/reference" "$d/"
case $3 in
locked)
  "$qv" --data "$d" user-edits set 200000 --name Harbour --at 43.7,-70.25 --fc 0x08815000 || exit 1
  cat > "$d/inner.sh" <<INNER
"$qv" --data "$d" user-edits set 200000 --name Other --at 43.7,-70.25 --fc 0x08815000 2>&1
echo "inner exit \$?"
INNER
  sqlite3 "$d/poi/UserEdits.db" "BEGIN EXCLUSIVE" ".shell sh $d/inner.sh" "ROLLBACK"
  sqlite3 "$d/poi/UserEdits.db" "SELECT Name FROM Points"
  ;;
semicolon)
  "$qv" --data "$d" user-edits --db "$d/poi/a;b.db" set 5 --name x --at 1,1 --fc 0x08815000 2>&1
  echo "exit $?"
  echo "files $(ls "$d/poi" | grep -c 'b[.]db')"
  ;;
esac
