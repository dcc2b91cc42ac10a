#!/usr/bin/env bash
# Starts the program with a private home folder, lets it run 3 s and stops it.
# Passes when it was still running (timeout's 124) and no crash was reported.
set -u
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/.config timeout -s TERM 3 "$program"
rc=$?
[ "$rc" -eq 124 ] || { echo "program ended early with exit code $rc"; exit 1; }
echo "program ran until stopped"
