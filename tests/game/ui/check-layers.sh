#!/usr/bin/env bash
# The UI toolkit's layers: the registry of live scenes walks them through the listed-scene
# interface and includes no scene; the style tables read their files with the file vocabulary and
# include no node. The node base and the image load and build through the scene they are handed
# (UINodeScene.h) and include no scene; the node base includes no node kind of its own (the image).
# Each crossing found is printed.
#
# Usage: check-layers.sh <source root>
set -uo pipefail
cd "$1/game/ui" || exit 2

found=$({
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"ui/scene/UIDataBase\.h' \
    src/scene/UIDataBaseMgr.cpp include/ui/scene/UIDataBaseMgr.h include/ui/scene/UIListedScene.h
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"ui/nodes/UI(Node|Image)\.h' \
    src/scene/UIStyleTable.cpp include/ui/scene/UIStyleTable.h include/ui/nodes/UIFileVocabulary.h \
    src/nodes/UIFileVocabulary.cpp
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"ui/scene/UIDataBase\.h' \
    src/nodes/UINode.cpp include/ui/nodes/UINode.h src/nodes/UIImage.cpp include/ui/nodes/UIImage.h \
    include/ui/nodes/UINodeScene.h
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"ui/nodes/UIImage\.h' src/nodes/UINode.cpp include/ui/nodes/UINode.h
})
if [ -n "$found" ]; then
  echo "check-layers: a UI source reaches a layer above its own:"
  echo "$found"
  exit 1
fi
echo "check-layers: the scene registry and the style tables stay below the scenes and nodes, the nodes below the scene"
