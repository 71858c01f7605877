// A suite left behind when the folder it tested moved away.
