#!/usr/bin/env bash
# The seeded playthrough with a seed other than 7 (run-game.sh with --seed): one of the seeds
# --seeds lists each time, a different one each hour in turn, so every CI plays one and a few CIs
# play them all. The seed is printed first with the variable that repeats the run:
# NERITH_PLAYTHROUGH_SEED=N plays seed N (any whole number), NERITH_PLAYTHROUGH_SEED=all plays every
# listed seed one after the other (allow for each one's time: a few minutes on two cores).
#
# Usage: seeded-playthrough.sh --seeds "<seed>..." <run-game.sh option...>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ "${1:-}" = --seeds ] && [ $# -ge 2 ] || { echo "seeded-playthrough: see the usage at the top" >&2; exit 2; }
read -ra listed <<< "$2"
shift 2
[ ${#listed[@]} -gt 0 ] || { echo "seeded-playthrough: --seeds lists no seed" >&2; exit 2; }
choice=${NERITH_PLAYTHROUGH_SEED:-}
if [ -z "$choice" ]; then
  seeds=("${listed[$(( $(date +%s) / 3600 % ${#listed[@]} ))]}")
elif [ "$choice" = all ]; then
  seeds=("${listed[@]}")
elif [[ "$choice" =~ ^[0-9]+$ ]]; then
  seeds=("$choice")
else
  echo "seeded-playthrough: NERITH_PLAYTHROUGH_SEED=$choice is not a whole number or all" >&2
  exit 2
fi
for seed in "${seeds[@]}"; do
  echo "seeded-playthrough: seed $seed of ${listed[*]} (NERITH_PLAYTHROUGH_SEED=$seed repeats this run, all plays each)"
  bash "$here/run-game.sh" "$@" --seed "$seed" || { echo "seeded-playthrough: FAILED with seed $seed"; exit 1; }
done
