// Keeps brimo_system a valid library while its folders are still empty.
