/* Stands in for every outside program of the device that the delivery starts, such as the system configuration
 * tool or the process-kill tool: it does nothing and exits with 0, as they do when all is well. */
int main(void) { return 0; }
