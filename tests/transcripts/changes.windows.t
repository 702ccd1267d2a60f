# Deleting, renaming and updating entries stored without paths.
$ mkdir d && printf 'one\n' > d/1.txt && printf 'two\n' > d/2.dbf && printf 'three\n' > d/3.dbf
$ cd d && qvx32w b ../arc '*.*' | sort
Adding $TMP\d\1.txt ................................. 100%
Adding $TMP\d\2.dbf ................................. 100%
Adding $TMP\d\3.dbf ................................. 100%
$ qvx32w l -i arc | sort
1.txt
2.dbf
3.dbf
$ qvx32w d arc '*.dbf' | sort
Deleting 2.dbf
Deleting 3.dbf
$ qvx32w l -i arc
1.txt
$ qvx32w r arc 1.txt docs/renamed.txt
$ qvx32w l -i arc
docs\renamed.txt
# Renaming a name that is not stored changes nothing.
$ qvx32w r arc missing.txt x.txt
$ qvx32w l -i arc
docs\renamed.txt
# Updating reads each stored key as a path.
$ mkdir docs && printf 'new contents\n' > docs/renamed.txt && qvx32w u arc '*'
Updating docs\renamed.txt
$ qvx32w e arc check && cat check/renamed.txt
Extracting $TMP\check\renamed.txt
new contents
# With -o a file older than its stored copy is not taken.
$ touch -d '2001-01-01' docs/renamed.txt && qvx32w u -o arc '*'
# A file that is gone is reported and skipped.
$ rm docs/renamed.txt && qvx32w u arc '*'
qvx32w: Unable to open file (docs\renamed.txt)
Unable to open file (docs\renamed.txt)
[1]
# Passwords: the archive accepts the password it was written with, in either case of A-Z.
$ qvx32w a -psecret parc d/1.txt
Adding $TMP\d\1.txt ................................. 100%
$ qvx32w l -i parc
Invalid archive password: parc.qvx
Use password !
[3]
$ qvx32w l -i -pSECRET parc
$TMP\d\1.txt
$ qvx32w l -i -+ parc
$TMP\d\1.txt
$ qvx32w e -pwrong parc out
qvx32w: Invalid archive password: $TMP\parc.qvx
Invalid archive password: $TMP\parc.qvx
[1]
$ ls out
ls: cannot access 'out': No such file or directory
[2]
$ qvx32w a -psecret arc d/1.txt
Invalid archive password: arc.qvx
Use password !
[3]
