#!/usr/bin/env bash
# The platform's desktop and device input share SDL's event queue: device input, started on a
# thread, takes the events there and hands the desktop windows theirs, and tells the desktop so.
# The desktop windows include nothing of device input. The Vulkan format mapping includes no
# executor (the executor's side of each resource, which calls it, has its members beside the
# executor). Each crossing found is printed.
#
# Usage: check-layers.sh <source root>
set -uo pipefail
cd "$1/platform/src" || exit 2

found=$({
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"(\.\./input/)?DeviceInput\.h' window/*.cpp window/*.h
  grep -HnE -- 'input::pumpsOnThisThread|takeDeviceSnapshot' window/*.cpp window/*.h
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"VulkanExecutor\.h' gpu/vulkan/VulkanResources.cpp gpu/vulkan/VulkanResources.h
})
if [ -n "$found" ]; then
  echo "check-layers: a platform source reaches a part above its own:"
  echo "$found"
  exit 1
fi
echo "check-layers: the desktop windows stay below device input, the Vulkan formats below the executor"
