# Only an entry named with the marker in its own letters records a password. A file named with the
# marker in capitals is an ordinary file: listed, extracted, and no password for the archive.
$ printf 'data\n' > QVX32PWDsecret && qvx32w a arc QVX32PWDsecret
Adding $TMP\QVX32PWDsecret .......................... 100%
$ qvx32w l -psecret arc
Invalid archive password: arc.qvx
Use password !
[3]
$ qvx32w x -psecret arc out
qvx32w: Invalid archive password: $TMP\arc.qvx
Invalid archive password: $TMP\arc.qvx
[1]
$ qvx32w l -i arc
$TMP\QVX32PWDsecret
$ qvx32w e arc out && ls out
Extracting $TMP\out\QVX32PWDsecret
QVX32PWDsecret
