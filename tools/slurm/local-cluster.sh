#!/usr/bin/env bash
# A single-node Slurm cluster on this machine, for trying the job-array
# script and for its test: munged, slurmctld and slurmd run as root, with a
# generated slurm.conf and every key, socket, state, spool, log and pid file
# inside DIR.  Nothing outside DIR is read or written, and the daemons talk
# over 127.0.0.1 on two free ports, so it runs beside a real installation.
#
#   tools/slurm/local-cluster.sh start DIR   # prints SLURM_CONF=DIR/slurm.conf
#   tools/slurm/local-cluster.sh stop DIR
#
# Needs Debian's slurm-wlm and munge, and root.  The node has the CPUs and
# memory that `slurmd -C` finds here.  Commands reach the cluster with
# SLURM_CONF set to the printed file.  stop cancels every job, waits for them to
# end, then stops the daemons and waits until each of them has gone.
set -euo pipefail

usage() {
  sed -n '7,8p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# Two free TCP ports on 127.0.0.1, one a line, for slurmctld and slurmd.
free_ports() {
  node -e '
    const net = require("net");
    const servers = [net.createServer(), net.createServer()];
    let open = 0;
    for (const s of servers) s.listen(0, "127.0.0.1", () => {
      if (++open < servers.length) return;
      for (const t of servers) { console.log(t.address().port); t.close(); }
    });'
}

write_conf() {
  local dir=$1 host node ports
  host=$(hostname -s)
  # slurmd -C prints this machine as a node line: CPUs, sockets, cores,
  # threads and RealMemory; the name is ours.
  node=$(slurmd -C | sed -n 's/^NodeName=[^ ]* //p')
  mapfile -t ports < <(free_ports)
  cat >"$dir/slurm.conf" <<EOF
ClusterName=localtest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=${ports[0]}
SlurmdPort=${ports[1]}
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/run/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/run/slurmctld.pid
SlurmdPidFile=$dir/run/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MailProg=/bin/true
NodeName=$host NodeAddr=127.0.0.1 $node State=UNKNOWN
PartitionName=main Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
}

start_munge() {
  local dir=$1
  mungekey --create --keyfile="$dir/munge/munge.key"
  # munged wants its key private and its socket's folder open to everyone.
  munged --key-file="$dir/munge/munge.key" --socket="$dir/run/munge.socket" \
    --pid-file="$dir/run/munged.pid" --seed-file="$dir/munge/munged.seed" \
    --log-file="$dir/log/munged.log"
}

# Waits up to 30 seconds until sinfo shows the node of cluster dir $1 idle.
wait_idle() {
  local dir=$1 i
  for ((i = 0; i < 60; i++)); do
    [ "$(sinfo -h -o %T 2>/dev/null)" = idle ] && return 0
    sleep 0.5
  done
  echo "local-cluster: the node did not come up idle; logs in $dir/log" >&2
  return 1
}

start() {
  local dir=$1
  [ "$(id -u)" -eq 0 ] || { echo "local-cluster: needs root" >&2; return 1; }
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  chmod 755 "$dir"
  mkdir -p "$dir/state" "$dir/spool" "$dir/log" "$dir/munge" "$dir/run"
  chmod 700 "$dir/munge"
  chmod 755 "$dir/run"
  write_conf "$dir"
  export SLURM_CONF="$dir/slurm.conf"
  start_munge "$dir"
  slurmctld
  slurmd
  wait_idle "$dir"
  echo "SLURM_CONF=$SLURM_CONF"
}

# Whether process $1 runs (a zombie has ended).
alive() { [[ "$(ps -o stat= -p "$1" 2>/dev/null)" =~ ^[^Z] ]]; }

# The pid in pid file $1, when that process runs.
live_pid() {
  local pid
  pid=$(cat "$1" 2>/dev/null) && alive "$pid" && echo "$pid"
}

# Ends the process of pid file $1: SIGTERM, then SIGKILL after 10 seconds.
end_process() {
  local pid i
  pid=$(live_pid "$1") || return 0
  kill "$pid" 2>/dev/null || true
  for ((i = 0; i < 20; i++)); do
    alive "$pid" || return 0
    sleep 0.5
  done
  kill -9 "$pid" 2>/dev/null || true
}

stop() {
  local dir=$1 d i
  dir=$(cd "$dir" && pwd)
  export SLURM_CONF="$dir/slurm.conf"
  if live_pid "$dir/run/slurmctld.pid" >/dev/null; then
    scancel --quiet --user=root 2>/dev/null || true
    for ((i = 0; i < 30; i++)); do
      [ -z "$(squeue -h -o %i 2>/dev/null)" ] && break
      sleep 0.5
    done
  fi
  for d in slurmd slurmctld munged; do
    end_process "$dir/run/$d.pid"
  done
}

[ $# -eq 2 ] || usage
case "$1" in
  start) start "$2" ;;
  stop) stop "$2" ;;
  *) usage ;;
esac
