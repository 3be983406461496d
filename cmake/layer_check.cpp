// Linked with every object of the platform and library layers and nothing above them: a
// lower layer that calls into a higher one fails to link here.
int main() { return 0; }
