# Sourced by the CI scripts: Debian packages, each named with a file it
# installs (PACKAGE:FILE), so that a machine that has them all does not
# touch the network.

# missing_packages ENTRY...: the packages, one a line, whose file is missing.
missing_packages() {
  local entry
  for entry in "$@"; do
    [ -e "${entry#*:}" ] || echo "${entry%%:*}"
  done
}

# install_packages PACKAGE...: installs them with apt-get.
install_packages() {
  echo "installing: $*"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@"
}
