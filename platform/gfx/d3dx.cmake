# Sources of the maths, model-file and image services.
