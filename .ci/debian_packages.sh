# Sourced by the CI scripts: Debian packages, each named with a file it
# installs (PACKAGE:FILE), so that a machine that has them all does not
# touch the network. FILE may be a glob, for a path that holds a version
# or the machine's name.

# missing_packages ENTRY...: the packages, one a line, that no file matches.
missing_packages() {
  local entry
  for entry in "$@"; do
    compgen -G "${entry#*:}" > /dev/null || echo "${entry%%:*}"
  done
}

# install_packages PACKAGE...: installs them with apt-get.
install_packages() {
  echo "installing: $*"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@"
}
