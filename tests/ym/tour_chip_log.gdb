# Records every call the sound board makes into the YM2610 model while the
# test cartridge runs its tour, as the entries of tour_chip_log.inc:
#   gdb -q -batch -x tests/ym/tour_chip_log.gdb --args \
#     build/recompiled/testcart/testcart --rom-path build/testroms/roms \
#     --headless --frames 1800 --input testroms/tour.input | grep '^{' > tests/ym/tour_chip_log.inc
# 'g' n: n outputs generated; 'w' port value: a register port write; 'r': a reset.
set pagination off
break chip_reset
commands
silent
printf "{'r', 0, 0},\n"
continue
end
break ym_generate
commands
silent
printf "{'g', %lu, 0},\n", n
continue
end
break ym_write
commands
silent
printf "{'w', %d, %d},\n", port, value
continue
end
run
quit
