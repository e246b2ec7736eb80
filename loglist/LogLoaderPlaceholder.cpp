// replaced by the log list code
