// The program that the tests' precompiled header is built with; it is
// never run.
int main()
{
	return 0;
}
