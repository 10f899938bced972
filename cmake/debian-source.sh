#!/bin/sh
# SPDX-License-Identifier: MIT
# Fetches and unpacks a Debian source package with apt's own source download,
# through a private apt configuration under DIR: deb-src entries for the same
# Debian archives and suites as this machine's apt sources, and apt state and
# cache folders of its own. The machine's apt configuration is not changed.
#   debian-source.sh DIR PACKAGE   -> prints the unpacked source folder
set -eu
dir=$1
package=$2
mkdir -p "$dir/lists/partial" "$dir/archives/partial" "$dir/parts" "$dir/preferences.d" "$dir/source"
dir=$(cd "$dir" && pwd)
: > "$dir/status"

# The machine's Debian entries, one "URI SUITE COMPONENTS... KEYRING" line each,
# from the one-line format and from deb822 .sources files.
entries() {
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    sed -n 's/^deb[[:space:]]\{1,\}\(\[[^]]*\][[:space:]]\{1,\}\)\{0,1\}\([^[:space:]]*\)[[:space:]]\{1,\}\(.*\)$/\2 \3 -/p' "$list"
  done
  for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] || continue
    awk 'function flush() {
           if (types ~ /(^| )deb( |$)/ && enabled != "no")
             for (u in uris) for (s in suites) print uris[u], suites[s], components, (keyring == "" ? "-" : keyring)
           types = ""; components = ""; keyring = ""; enabled = ""; delete uris; delete suites
         }
         /^[[:space:]]*#/ { next }
         /^[[:space:]]*$/ { flush(); next }
         { key = tolower($1); $1 = ""; sub(/^ /, "") }
         key == "types:" { types = $0 }
         key == "uris:" { n = split($0, a, " "); for (i = 1; i <= n; i++) uris[i] = a[i] }
         key == "suites:" { n = split($0, a, " "); for (i = 1; i <= n; i++) suites[i] = a[i] }
         key == "components:" { components = $0 }
         key == "signed-by:" { keyring = $0 }
         key == "enabled:" { enabled = tolower($0) }
         END { flush() }' "$sources"
  done
}

# Only Debian's archives: other repositories need not publish sources.
entries | awk '$1 ~ /^[a-z]+:\/\/[^\/]*debian\.org\//' | while read -r uri suite rest; do
  keyring=${rest##* }
  components=${rest% *}
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' "$uri" "$suite" "$components"
  [ "$keyring" = - ] || printf 'Signed-By: %s\n' "$keyring"
  printf '\n'
done > "$dir/parts/debian.sources"
if [ ! -s "$dir/parts/debian.sources" ]; then
  echo "debian-source.sh: no Debian archive in /etc/apt/sources.list(.d)" >&2
  exit 1
fi

cat > "$dir/apt.conf" <<CONF
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$dir/parts";
Dir::Etc::PreferencesParts "$dir/preferences.d";
Dir::State "$dir";
Dir::State::Lists "$dir/lists";
Dir::State::status "$dir/status";
Dir::Cache "$dir";
Dir::Cache::Archives "$dir/archives";
APT::Sandbox::User "$(id -un)";
CONF
export APT_CONFIG="$dir/apt.conf"
# apt's messages go to a log, shown only when no source could be had: a
# mirror that lacks the newest version's files makes apt print errors
# before an older version is fetched.
log=$dir/apt.log
apt-get -q=2 update > "$log" 2>&1 || { cat "$log" >&2; exit 1; }
# Newest version first.
cd "$dir/source"
for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -r -V -u); do
  if apt-get -q=2 source "$package=$version" >> "$log" 2>&1; then
    find "$dir/source" -mindepth 1 -maxdepth 1 -type d | head -n 1
    exit 0
  fi
  echo "debian-source.sh: $package $version could not be fetched" >> "$log"
  find "$dir/source" -mindepth 1 -maxdepth 1 -type d -exec rm -rf {} +
done
cat "$log" >&2
echo "debian-source.sh: no version of $package could be fetched" >&2
exit 1
