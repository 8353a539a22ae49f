#!/usr/bin/env bash
# Picture tests of a run of the game: one seeded run on the Vulkan device with the validation
# layer (run-game.sh), which rasterizes and dumps only the frames its pictures name; then each
# picture's dumped frame is checked, first its regions (text where the text is, a panel's colour, a
# logo's place), then as a whole against its expected picture within a tolerance
# (nerith-imagecompare); and no expected picture may be the same picture as another expected one in
# the folder (within the picture's tolerance), whose state it could not be told from. A failure
# leaves <name>.actual.png and <name>.diff.png beside the expected picture and prints the command
# that makes the expected pictures anew. Where no Vulkan device can be made the test is skipped
# (exit 77).
#
# Usage: pictures.sh --game <nerith> --data <demo data> --compare <nerith-imagecompare>
#                    --source <source tree> --manifest <file.pictures> [--regenerate] [--keep DIR]
#   --regenerate  writes each picture's dump, shrunk (and packed by zopflipng where it is installed),
#                 as its expected picture (and the Mesa version beside them) instead of comparing, then
#                 prints how the regions fare on the new frames; scripts/regenerate-pictures.sh runs
#                 every manifest so
#   --keep DIR    copies the run's dumps and output into DIR
#
# A manifest holds, one a line (# starts a comment):
#   run <run-game.sh option>...            the run's options (repeatable; {source} is the source tree)
#   script <input script> [until <name>]   the input script (relative to the source tree); with until,
#                                          the script is cut before "# milestone <name>", so the run
#                                          ends once the milestones before it are reached
#   picture <name> <frame> <shrink> <tolerance> <outliers>
#                                          a picture of the present <frame>: its expected picture is
#                                          <name>.png beside the manifest, the frame shrunk by <shrink>;
#                                          per channel <tolerance> and at most <outliers> pixels beyond it
#                                          (pixels of the shrunk picture: a shrink twice as large wants a
#                                          quarter of the outliers to catch as small a fault)
#   region <picture> <region check>        a rectangle of that picture's frame (full size) and what it
#                                          must show, in nerith-imagecompare's words (ImageCompare.h)
#   render <frame>...                      presents rasterized without a picture (each with the frames
#                                          before it that the device runs anyway), for a screen that
#                                          copies what an earlier frame showed
#   expect <text> | expect-match <regex> | reject-error <text>
#                                          what the run must print (or must not, on standard error), as
#                                          run-game.sh's option of that name: a run of the same script
#                                          checks its outcome here rather than being played again. Where
#                                          no Vulkan device can be made, the run is played on the null
#                                          device for these before the pictures are skipped
set -uo pipefail

game="" data="" compare="" source="" manifest="" regenerate=0 keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --regenerate) regenerate=1; shift; continue ;;
  esac
  [ $# -ge 2 ] || { echo "pictures: $1 needs a value" >&2; exit 2; }
  case "$1" in
    --game) game=$2 ;;
    --data) data=$2 ;;
    --compare) compare=$2 ;;
    --source) source=$2 ;;
    --manifest) manifest=$2 ;;
    --keep) keep=$2 ;;
    *) echo "pictures: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
if [ ! -x "$game" ] || [ ! -d "$data" ] || [ ! -x "$compare" ] || [ ! -d "$source" ] || [ ! -f "$manifest" ]; then
  echo "pictures: --game, --data, --compare, --source and --manifest must name what is there" >&2
  exit 2
fi
source=$(cd "$source" && pwd)
pictures=$(cd "$(dirname "$manifest")" && pwd)
regenerate_command="scripts/regenerate-pictures.sh"

# The Mesa release whose Vulkan driver makes the pictures: the driver's own version string (as
# vulkaninfo reports it where it is installed), else the package's version.
mesa_version() {
  local version=""
  if command -v vulkaninfo > /dev/null 2>&1; then
    version=$(vulkaninfo 2> /dev/null | grep -m1 -oE 'driverInfo *= *Mesa [0-9][^ ]*' | sed 's/.*= *//')
  fi
  if [ -z "$version" ]; then
    local icd library llvm
    for icd in /usr/share/vulkan/icd.d/lvp_icd*.json; do
      [ -f "$icd" ] || continue
      library=$(grep -oE '"library_path" *: *"[^"]+"' "$icd" | sed 's/.*: *"//; s/"$//')
      if [ -f "$library" ]; then
        version=$(grep -a -m1 -oE 'Mesa [0-9]+\.[0-9]+\.[0-9]+' "$library" | head -n 1)
        llvm=$(grep -a -m1 -oE 'LLVM [0-9]+\.[0-9]+\.[0-9]+' "$library" | head -n 1)
        [ -n "$version" ] && version="$version (lavapipe${llvm:+, $llvm})"
      fi
      [ -n "$version" ] && break
    done
  fi
  local package
  package=$(dpkg-query -W -f '${Version}' mesa-vulkan-drivers 2> /dev/null)
  [ -n "$package" ] && version="${version:-Mesa}, package mesa-vulkan-drivers $package"
  echo "${version:-unknown}"
}

run_options=()
script="" until=""
names=() frames=() shrinks=() tolerances=() outliers=() renders=() expectations=()
declare -A regions
while read -r kind rest; do
  case "$kind" in
    "" | "#"*) continue ;;
    run)
      read -ra words <<< "${rest//\{source\}/$source}"
      run_options+=("${words[@]}") ;;
    script)
      read -r script word name <<< "$rest"
      [ "${word:-}" = until ] && until=$name ;;
    picture)
      read -r name frame shrink tolerance count <<< "$rest"
      if [ -z "$count" ]; then
        echo "pictures: $manifest: \"picture $rest\" needs <name> <frame> <shrink> <tolerance> <outliers>" >&2
        exit 2
      fi
      names+=("$name"); frames+=("$frame"); shrinks+=("$shrink"); tolerances+=("$tolerance"); outliers+=("$count") ;;
    region)
      read -r name check <<< "$rest"
      regions[$name]+="$check"$'\n' ;;
    render)
      read -ra words <<< "$rest"
      renders+=("${words[@]}") ;;
    expect | expect-match | reject-error)
      [ -n "$rest" ] || { echo "pictures: $manifest: \"$kind\" needs a text" >&2; exit 2; }
      expectations+=("--$kind" "$rest") ;;
    *) echo "pictures: $manifest: unknown line \"$kind $rest\"" >&2; exit 2 ;;
  esac
done < "$manifest"
[ ${#names[@]} -gt 0 ] || { echo "pictures: $manifest names no picture" >&2; exit 2; }
for name in "${!regions[@]}"; do
  [[ " ${names[*]} " == *" $name "* ]] || { echo "pictures: $manifest: regions of an unknown picture $name" >&2; exit 2; }
done

temp=$(mktemp -d "${TMPDIR:-/tmp}/nerith-pictures.XXXXXX")
trap 'rm -rf "$temp"' EXIT
mkdir -p "$temp/dump"
if [ -n "$script" ]; then
  if [ -n "$until" ]; then
    awk -v stop="# milestone $until " 'index($0, stop) == 1 { exit } { print }' "$source/$script" > "$temp/input"
    grep -q '^# milestone ' "$temp/input" || { echo "pictures: $script has no milestone before $until" >&2; exit 2; }
    run_options+=(--input "$temp/input")
  else
    run_options+=(--input "$source/$script")
  fi
fi
list=$(IFS=,; echo "${frames[*]}")
rendered=$(IFS=,; echo "${frames[*]}${renders[*]:+,${renders[*]}}")
bash "$(dirname "$0")/run-game.sh" --game "$game" --data "$data" "${run_options[@]}" \
  --env NERITH_GPU=vulkan --env NERITH_GPU_VALIDATION=1 --env NERITH_GPU_RENDER_FRAMES="$rendered" \
  --env NERITH_GPU_DUMP="$temp/dump" --env NERITH_GPU_DUMP_FRAMES="$list" --stdout-to "$temp/stdout" \
  --expect-match "^nerith: graphics: .*, 0 validation errors, 0 display-list faults, 0 draws dropped$" \
  --expect-match "^nerith: vulkan: .*, 0 that could not be made, " "${expectations[@]}" \
  > "$temp/run" 2>&1
status=$?
if [ $status != 0 ]; then
  if grep -q "no Vulkan device can be made here" "$temp/run"; then
    if [ ${#expectations[@]} -gt 0 ] && [ $regenerate = 0 ]; then
      bash "$(dirname "$0")/run-game.sh" --game "$game" --data "$data" "${run_options[@]}" "${expectations[@]}" \
        > "$temp/null-run" 2>&1 ||
        { cat "$temp/null-run"; echo "pictures: the run on the null device failed its expectations"; exit 1; }
      echo "pictures: the run's expectations hold on the null device"
    fi
    echo "pictures: skipped: $(grep -m1 -o 'no Vulkan device can be made here.*' "$temp/run")"
    exit 77
  fi
  cat "$temp/run"
  echo "pictures: the run failed, so no picture was compared"
  exit 1
fi
grep -E '^nerith: (graphics|vulkan|playthrough): ' "$temp/stdout"
grep '^run-game: ' "$temp/run"
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  cp "$temp"/dump/*.png "$temp/stdout" "$keep"/ 2> /dev/null
fi

failed=()
for i in "${!names[@]}"; do
  name=${names[$i]}
  dump=$(printf '%s/dump/frame-%06d.png' "$temp" "${frames[$i]}")
  echo "---- $name (present ${frames[$i]})"
  if [ ! -f "$dump" ]; then
    echo "FAILED: the run dumped no frame ${frames[$i]} (it ended at $(grep -m1 -oE '^nerith: [0-9]+ frames' "$temp/stdout"))"
    failed+=("$name")
    continue
  fi
  checks=()
  while IFS= read -r check; do
    [ -n "$check" ] && checks+=(--region "$check")
  done <<< "${regions[$name]:-}"
  if [ $regenerate = 1 ]; then
    "$compare" shrink "$dump" "${shrinks[$i]}" "$pictures/$name.png" || { failed+=("$name"); continue; }
    # The same pixels packed tighter where zopflipng is installed (scripts/setup.sh installs it).
    if command -v zopflipng > /dev/null 2>&1; then
      zopflipng -y -m "$pictures/$name.png" "$pictures/$name.png" > /dev/null || { failed+=("$name"); continue; }
    fi
    echo "written: $pictures/$name.png ($(stat -c %s "$pictures/$name.png") bytes)"
    rm -f "$pictures/$name.actual.png" "$pictures/$name.diff.png"
    [ ${#checks[@]} -gt 0 ] && { "$compare" regions "${checks[@]}" "$dump" || failed+=("$name"); }
    continue
  fi
  "$compare" compare --shrink "${shrinks[$i]}" --tolerance "${tolerances[$i]}" --max-outliers "${outliers[$i]}" \
    "${checks[@]}" "$dump" "$pictures/$name.png" || failed+=("$name")
done

# Pictures of different states must differ: an expected picture that is the same picture as
# another one (of this manifest or of another) cannot tell its state from the other's, a cursor
# that stands elsewhere or a page that did not change, so one of the two checks nothing. "The same"
# is within the picture's own tolerance and outliers: a run that showed the other state would pass
# its comparison (two pictures a few levels apart everywhere are one picture to a person too).
# One nerith-imagecompare call a picture decodes it once against all the others and writes
# nothing (a compare of each pair wrote two pictures a pair, most of these tests' time).
for i in "${!names[@]}"; do
  name=${names[$i]}
  mine="$pictures/$name.png"
  [ -f "$mine" ] || continue
  others=()
  for other in "$pictures"/*.png; do
    case "$other" in "$mine" | *.actual.png | *.diff.png) continue ;; esac
    others+=("$other")
  done
  [ ${#others[@]} -gt 0 ] || continue
  same=$("$compare" same --tolerance "${tolerances[$i]}" --max-outliers "${outliers[$i]}" "$mine" "${others[@]}")
  case $? in
    0) ;;
    1)
      while read -r word other; do
        [ "$word" = "same:" ] || continue
        echo "FAILED: $name.png is the same picture as $(basename "$other"): the two states cannot be told apart"
      done <<< "$same"
      failed+=("$name") ;;
    *)
      echo "$same"
      echo "FAILED: $name.png could not be checked against the other expected pictures"
      failed+=("$name") ;;
  esac
done

made_with="$pictures/mesa-version.txt"
if [ $regenerate = 1 ]; then
  mesa_version > "$made_with"
  echo "written: $made_with ($(cat "$made_with"))"
  if [ ${#failed[@]} -gt 0 ]; then
    echo "pictures: written anew, but the regions of ${failed[*]} do not hold on the new frames, or their pictures are the same as others: look at the pictures, then mend the run or the manifest"
    exit 1
  fi
  exit 0
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "pictures: ${failed[*]} failed; the actual and difference pictures are beside the expected ones in $pictures"
  echo "pictures: expected pictures made with $(cat "$made_with" 2> /dev/null || echo "an unrecorded Mesa"); this run's Vulkan driver: $(mesa_version)"
  echo "pictures: after an intended change, make the expected pictures anew (and look at them) with: $regenerate_command"
  exit 1
fi
echo "pictures: ${#names[@]} pictures as expected"
