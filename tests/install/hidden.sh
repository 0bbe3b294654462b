#!/bin/sh
# hidden.sh BUILD SOURCE COMMAND...: runs COMMAND with empty folders mounted
# over the build and source trees; meant to run inside `unshare -r -m`, so
# the mounts are seen by COMMAND alone.
set -e
for tree in "$1" "$2"; do
  if [ -d "$tree" ]; then mount -t tmpfs none "$tree"; fi
done
shift 2
exec "$@"
