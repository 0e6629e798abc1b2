return "unused"
