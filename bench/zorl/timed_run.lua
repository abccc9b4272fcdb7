-- Runs the Lua program named by the first argument once and then prints "cpu" and the CPU time of that run in
-- seconds on a line of its own. The program is loaded (and so compiled) before the clock starts, as a ZORL program
-- is compiled before its run is timed; the start-up of lua5.4 is not part of the figure.
local program = assert(loadfile(arg[1]))
local start = os.clock()
program()
local seconds = os.clock() - start
io.write(string.format("cpu %.6f\n", seconds))
