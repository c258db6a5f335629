# What the shell tests of a controller started in the background share, sourced once $pid and
# $borne are set and $nom names the test in its messages.

# Fails the test: the controller is killed by its own id whatever state it is in.
echec() {
    echo "$nom: $*" >&2
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 1
}

vivant() {
    kill -0 "$pid" 2>/dev/null && [ -z "$(ps -o stat= -p "$pid" | grep Z)" ]
}

# SIGTERM, then exit code 0 within the bound: a stop that hangs fails the run rather than the
# test's time-out.
arreter_programme() {
    kill -TERM "$pid"
    tours=0
    while vivant; do
        tours=$((tours + 1))
        [ "$tours" -le $((borne * 10)) ] || echec "pas d'arrêt après SIGTERM"
        sleep 0.1
    done
    wait "$pid"
    code=$?
    [ "$code" -eq 0 ] || echec "code de sortie $code"
    echo "$nom: fin, code 0"
}
