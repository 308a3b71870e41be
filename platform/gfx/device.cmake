# Sources of the device and its two backends.
