#!/usr/bin/awk -f
# Reads ctest's LastTest.log and exits 0 when the failure of test `t` (-v t=NAME) says nothing of
# the program (see sanitize.sh): LeakSanitizer's tracer crashed, or every leak it reported was
# allocated with no frame of ours on the stack while the test itself passed.
$0 == "Testing: " t || $0 ~ ("/[0-9]+ Testing: " t "$") { f = 1; next }
!f { next }
index($0, "\"" t "\" end time") == 1 { f = 0; next }
/LeakSanitizer has encountered a fatal error/ { tracer = 1 }
/^FAIL! |ERROR: AddressSanitizer|ERROR: UndefinedBehaviorSanitizer|runtime error:/ { other = 1 }
/ERROR: LeakSanitizer: detected memory leaks/ { leak = 1; in_report = 1; next }
in_report && /^SUMMARY: / { in_report = 0 }
# A frame with a source location outside the system's headers: a file of this project.
in_report && /^ *#[0-9]+ / && /\.(c|cc|cpp|h|hpp)(:[0-9]+)*( |$)/ && !/ \/usr\// { ours = 1 }
END { exit !(tracer || (leak && !ours && !other)) }
