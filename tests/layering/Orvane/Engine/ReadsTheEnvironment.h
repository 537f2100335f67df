/* Returns the HOME environment variable, or null when it is unset. */
inline const char* home() { return std::getenv("HOME"); }
