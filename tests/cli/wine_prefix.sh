# Sourced by the tests that run the Windows program under Wine.
# ready_wine_prefix: makes $WINEPREFIX ready for use, once. Prefixes are made
# one at a time across every test running beside this one (Wine's first start
# of several prefixes at once fails), and one test waits for another making
# the same prefix. A start that fails is said, not passed over.
ready_wine_prefix() {
  local lock="${TMPDIR:-/tmp}/quillfen-wineboot-$(id -u).lock"
  (
    flock 9
    if [ ! -e "$WINEPREFIX/.quillfen-ready" ]; then
      if ! wineboot -i >/dev/null 2>&1; then
        echo "Wine could not make its prefix $WINEPREFIX" >&2
        exit 1
      fi
      touch "$WINEPREFIX/.quillfen-ready"
    fi
  ) 9>"$lock"
}
