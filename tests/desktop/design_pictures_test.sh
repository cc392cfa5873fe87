#!/usr/bin/env bash
# docs/design.md's pictures are what their Graphviz sources make today.
set -euo pipefail
docs=$(cd "$(dirname "$0")/../../docs" && pwd)
status=0
for source in "$docs"/*.dot; do
  picture=${source%.dot}.svg
  if ! dot -Tsvg "$source" | cmp -s - "$picture"; then
    echo "$(basename "$picture") is not what $(basename "$source") makes: run dot -Tsvg docs/$(basename "$source") -o docs/$(basename "$picture")"
    status=1
  fi
done
exit $status
