// vandrel: starts the client.
int main() { return 0; }
